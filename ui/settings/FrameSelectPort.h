#pragma once
// TFrameSelectPort: the monitor page of the settings dialog, from ui/settings/FrameSelectPort.ui. The
// serial port and the monitor model, and the Test button that asks the monitor on the chosen port. The model
// codes come from the language library's invisible list lbABPDevice, parallel to comboABPDevice, and are kept
// as the combo's item data.

#include "ui/settings/PortTests.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QListWidget;
class QPushButton;

namespace Ui {
class FrameSelectPort;
}

namespace quelvin {

class TConfigFile;

class TFrameSelectPort : public QWidget {
    Q_OBJECT
public:
    // The single port item shown while the monitor cable is attached.
    static const QString kUsbItem;

    explicit TFrameSelectPort(QWidget* parent = nullptr);
    ~TFrameSelectPort() override;

    // The monitor links the Test button and a port choice ask; the program's unless set.
    void SetPortTests(TPortTests tests) { tests_ = std::move(tests); }

    // A non-empty `ports` replaces the port items; with `usbPresent` the items become the single "USB",
    // selected; otherwise the stored "Serial Port" is selected. Then the stored "Device". Runs no handler.
    void LoadSettings(TConfigFile& config, const QStringList& ports = {}, bool usbPresent = false);
    // "Serial Port" only while an item is selected ("USB" gives 0): a port that is not listed, and the
    // cable's "USB" left unselected after the cable went, keep the stored number. Then "Device". Raises
    // what the setters raise.
    void SaveSettings(TConfigFile& config);
    // Port 1 and the second-generation model.
    void SetDefaults();

    // The selected port's number: the text after its first blank as a decimal number; 0 for none.
    int PortNumber() const;
    static int PortNumberOf(const QString& item);
    // The first item whose number is n; nothing for n <= 0 or no such item.
    void SelectPortNumber(int n);
    // The "Device" value of the selected model: Quel 1, Merlo1 2, Merlo2 3, Corra 4, anything else 0.
    int DeviceCode() const;
    // The model whose code belongs to `value`; nothing for 0, an unknown value or a code not in the list.
    void SelectDevice(int value);

    // Handlers (user choices only). The frame connects them itself, the Test button included.
    void btTestCommClick();
    void comboABPDeviceChange();
    void comboSerialPortChange();

    QComboBox* comboSerialPort() const;
    QComboBox* comboABPDevice() const;
    QListWidget* lbABPDevice() const;
    QPushButton* btTestComm() const;

private:
    // Copies the codes of lbABPDevice into comboABPDevice's item data (the localiser refills both lists).
    void SyncDeviceCodes() const;

    std::unique_ptr<Ui::FrameSelectPort> ui_;
    TPortTests tests_;
};

}  // namespace quelvin
