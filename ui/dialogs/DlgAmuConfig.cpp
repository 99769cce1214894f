/*
 * Shows how the monitor was programmed, as plain text in one label. ShowConfig reads the AMU
 * configuration only for the three recorded monitor kinds and asks the model-text hook only for
 * Merlo2; both feed MonitorConfigLines. DlgAmuConfig keeps a single instance behind a QPointer,
 * and ViewMonitorConfig points the hook at the main window and runs the view on StudyFile().
 */
#include "ui/dialogs/DlgAmuConfig.h"

#include "ui_DlgAmuConfig.h"

#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/Localizer.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/MonitorConfigLines.h"

#include <QPointer>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;

}  // namespace

TDlgAmuConfig::TDlgAmuConfig(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::DlgAmuConfig>()) {
    ui_->setupUi(this);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    // A library text may hold "<": never rich text.
    ui_->pnlAmuConfig->setTextFormat(Qt::PlainText);
    connect(ui_->btDone, &QPushButton::clicked, this, Guarded([this](bool) { btDoneClick(); }));
}

TDlgAmuConfig::~TDlgAmuConfig() = default;

int TDlgAmuConfig::Execute(TQuelvinProFile& study) {
    ShowConfig(study);
    // Whatever exec returns, the caller gets 1.
    exec();
    return kModalOk;
}

void TDlgAmuConfig::ShowConfig(TQuelvinProFile& study) {
    ui_->pnlAmuConfig->clear();
    const TMonitorKind kind = study.GetMonitorKind();
    const bool recorded =
        kind == TMonitorKind::Kestrelbox || kind == TMonitorKind::Merlo1 || kind == TMonitorKind::Merlo2;
    // Other kinds get a default-constructed configuration instead of a read from the study.
    const TAMUConfig config = recorded ? study.GetAMUConfig() : TAMUConfig{};
    // Without a hook set, the model text is empty.
    const std::string model = kind == TMonitorKind::Merlo2 && modelText_ ? modelText_() : std::string();
    ui_->pnlAmuConfig->setText(FromCp1252(JoinConfigLines(MonitorConfigLines(kind, config, model))));
}

QString TDlgAmuConfig::Text() const {
    return ui_->pnlAmuConfig->text();
}

void TDlgAmuConfig::btDoneClick() {
    done(kModalOk);
}

void TDlgAmuConfig::reject() {
    // Escape and the close box end the view exactly as Done does.
    done(kModalOk);
}

TDlgAmuConfig& DlgAmuConfig(QWidget* owner) {
    // The QPointer turns null once the view is destroyed with its owner, and the next call then
    // makes a new one. While a view lives, the owner passed in later calls is ignored.
    static QPointer<TDlgAmuConfig> view;
    if (view.isNull()) view = new TDlgAmuConfig(owner);
    return *view;
}

void ViewMonitorConfig(TfrmMain& window) {
    TDlgAmuConfig& view = DlgAmuConfig(&window);
    // The window is captured by reference. The hook is replaced on every call, so it always refers
    // to the latest window.
    view.SetModelText([&window] { return window.GetMonitorModelText(); });
    view.Execute(StudyFile());
}

}  // namespace quelvin
