/*
 * The monitor page: a serial-port combo, a model combo whose item data holds each model's list
 * code, and a Test button. LoadSettings and SetDefaults select items under signal blockers. The
 * combos' activated signals come only from user choices and update whether Test is enabled. Model
 * codes are copied from the hidden list lbABPDevice before every read or selection, so lookups go
 * by code, while port numbers are parsed from the item text.
 */
#include "ui/settings/FrameSelectPort.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "monitor/MonitorFamily.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"

#include "ui_FrameSelectPort.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <exception>

namespace quelvin {

namespace {

// These are the resource string indices of the two messages the Test button shows.
constexpr int kTextMonitorAnswered = 227;
constexpr int kTextNoAnswer = 14;

// The older model has no port test.
bool HasPortTest(int device) {
    // Models without a port test also leave the Test button disabled in comboABPDeviceChange.
    return DeviceOf(device).Model != MonitorModel::Kestrelbox;
}

// The hourglass for as long as a port test runs, also when it throws.
class WaitCursor {
public:
    // The destructor restores the cursor, so each early return or exception in btTestCommClick
    // also puts it back.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

const QString TFrameSelectPort::kUsbItem = QStringLiteral("USB");

TFrameSelectPort::TFrameSelectPort(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FrameSelectPort>()), tests_(ProgramPortTests()) {
    ui_->setupUi(this);
    // Only the user's choices run the handlers: `activated` is not emitted for a selection made in code.
    connect(ui_->comboABPDevice, &QComboBox::activated, this, [this] { comboABPDeviceChange(); });
    connect(ui_->comboSerialPort, &QComboBox::activated, this, [this] { comboSerialPortChange(); });
    // The frame wires its own Test button; the host does not connect it again.
    connect(ui_->btTestComm, &QPushButton::clicked, this, Guarded([this](bool) { btTestCommClick(); }));
}

TFrameSelectPort::~TFrameSelectPort() = default;

QComboBox* TFrameSelectPort::comboSerialPort() const {
    return ui_->comboSerialPort;
}
QComboBox* TFrameSelectPort::comboABPDevice() const {
    return ui_->comboABPDevice;
}
QListWidget* TFrameSelectPort::lbABPDevice() const {
    return ui_->lbABPDevice;
}
QPushButton* TFrameSelectPort::btTestComm() const {
    return ui_->btTestComm;
}

void TFrameSelectPort::LoadSettings(TConfigFile& config, const QStringList& ports, bool usbPresent) {
    QComboBox* combo = ui_->comboSerialPort;
    const QSignalBlocker blockPorts(combo);
    const QSignalBlocker blockModels(ui_->comboABPDevice);
    // An empty list keeps the current items, so the stored port is still selected among them.
    if (!ports.isEmpty()) {
        combo->clear();
        combo->addItems(ports);
    }
    if (usbPresent) {
        // The cable wins over any listed ports: they are cleared again, and USB becomes the only
        // item and is selected.
        combo->clear();
        combo->addItem(kUsbItem);
        combo->setCurrentIndex(0);
    } else {
        SelectPortNumber(config.GetSerialPort());
    }
    // Selections here run no handler, so the Test button keeps its enabled state.
    SelectDevice(ConfiguredDevice(config).Code);
}

void TFrameSelectPort::SaveSettings(TConfigFile& config) {
    // With no selection the stored port is kept rather than overwritten with 0.
    if (ui_->comboSerialPort->currentIndex() >= 0) config.SetSerialPort(PortNumber());
    config.SetDevice(DeviceCode());
}

void TFrameSelectPort::SetDefaults() {
    const QSignalBlocker blockPorts(ui_->comboSerialPort);
    const QSignalBlocker blockModels(ui_->comboABPDevice);
    SelectPortNumber(1);
    SelectDevice(kDefaultDevice);
}

// Example: " COM 3 " trims to "COM 3", the blank is at index 3, and "3" parses to 3. "USB" has no
// blank and "COM x" fails to parse, so both give 0.
int TFrameSelectPort::PortNumberOf(const QString& item) {
    const QString text = item.trimmed();
    const auto blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0) return 0;
    bool ok = false;
    const int n = text.mid(blank + 1).trimmed().toInt(&ok, 10);
    return ok ? n : 0;
}

int TFrameSelectPort::PortNumber() const {
    const QComboBox* combo = ui_->comboSerialPort;
    if (combo->currentIndex() < 0) return 0;
    return PortNumberOf(combo->currentText());
}

void TFrameSelectPort::SelectPortNumber(int n) {
    QComboBox* combo = ui_->comboSerialPort;
    const QSignalBlocker block(combo);
    int found = -1;
    if (n > 0) {
        // The loop stops at the first match, so a repeated number selects the earliest item. When
        // nothing matches, setCurrentIndex(-1) clears the selection.
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (PortNumberOf(combo->itemText(i)) == n) found = i;
    }
    combo->setCurrentIndex(found);
}

void TFrameSelectPort::SyncDeviceCodes() const {
    QComboBox* combo = ui_->comboABPDevice;
    const QListWidget* codes = ui_->lbABPDevice;
    // Row i of the list gives item i of the combo; a combo item without a list row gets an empty
    // code.
    for (int i = 0; i < combo->count(); ++i) {
        const QListWidgetItem* code = codes->item(i);
        combo->setItemData(i, code != nullptr ? code->text() : QString());
    }
}

int TFrameSelectPort::DeviceCode() const {
    SyncDeviceCodes();
    const QComboBox* combo = ui_->comboABPDevice;
    if (combo->currentIndex() < 0) return 0;
    return DeviceOfListCode(combo->currentData().toString().toStdString());
}

void TFrameSelectPort::SelectDevice(int value) {
    SyncDeviceCodes();
    QComboBox* combo = ui_->comboABPDevice;
    const QSignalBlocker block(combo);
    const char* code = DeviceOf(value).ListCode;
    // A model without a list code, or a code that no item carries, leaves no model selected,
    // because findData gives -1.
    combo->setCurrentIndex(code != nullptr ? combo->findData(QString::fromLatin1(code)) : -1);
}

void TFrameSelectPort::btTestCommClick() {
    bool answered = false;
    {
        // The cursor lives only in this block, so it is restored before the message box opens.
        const WaitCursor wait;
        const int device = DeviceCode();
        if (!HasPortTest(device)) return;
        if (DeviceOf(device).Model == MonitorModel::Merlo1) {
            // The first-generation link reports a failed test by raising; that is no answer.
            try {
                // An unset test function counts as no answer, and so does an exception from the
                // first-generation test.
                answered = tests_.FirstGeneration && tests_.FirstGeneration(PortNumber());
            } catch (const std::exception&) {
                answered = false;
            }
        } else {
            answered = tests_.SecondGeneration && tests_.SecondGeneration(PortNumber());
        }
    }
    if (answered)
        ShowInformation("", GetResourceString(kTextMonitorAnswered));
    else
        ShowWarning("", GetResourceString(kTextNoAnswer));
}

void TFrameSelectPort::comboABPDeviceChange() {
    ui_->btTestComm->setEnabled(HasPortTest(DeviceCode()));
}

void TFrameSelectPort::comboSerialPortChange() {
    // Test is enabled only when the chosen port opens; an unset ComPortOpens disables it.
    ui_->btTestComm->setEnabled(tests_.ComPortOpens && tests_.ComPortOpens(PortNumber()));
}

}  // namespace quelvin

// The meta-object code lives here, not in the library-wide moc unit, so that only a program that uses this
// class links it and the link library it calls.
#include "moc_FrameSelectPort.cpp"
