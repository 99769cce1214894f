#include "ui/dialogs/DlgShowAgain.h"

#include "ui_DlgShowAgain.h"

#include "core/runtime/ResourceDLL.h"
#include "platform/Localizer.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QShowEvent>

#include <algorithm>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kPanelBorder = 16;
constexpr int kGap = 10;         // between the panel, the check box and the button
constexpr int kSideMargin = 32;  // added to the form's width
constexpr int kFootMargin = 38;  // below the button

// The message's lines, split at CR LF, LF or CR; a break at the very end starts no further line.
QStringList MessageLines(const QString& text) {
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

TfrmShowAgain::TfrmShowAgain(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::frmShowAgain>()) {
    ui_->setupUi(this);
    connect(ui_->btOkay, &QPushButton::clicked, this, [this] { done(kModalOk); });
}

TfrmShowAgain::~TfrmShowAgain() = default;

int TfrmShowAgain::Execute(const std::string& caption, const std::string& text, bool& showAgain) {
    if (!showAgain) return kModalOk;
    caption_ = FromCp1252(caption);
    lines_ = MessageLines(FromCp1252(text));
    exec();
    // Closed by OK, Escape or the window's button alike: the switch as the user left it.
    showAgain = !ui_->cbDoNotShow->isChecked();
    return kModalOk;
}

void TfrmShowAgain::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) Guarded([this] { FormShow(); })();
}

void TfrmShowAgain::FormShow() {
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    QFrame* panel = ui_->pnlText;
    QLabel* label = ui_->lblText;
    QCheckBox* check = ui_->cbDoNotShow;
    QPushButton* button = ui_->btOkay;
    label->setText(lines_.join(QLatin1Char('\n')));

    // Widths and heights in the label's font; a line is as high as "X".
    const QFontMetrics metrics(label->font());
    int width = metrics.horizontalAdvance(check->text()) + check->x();
    for (const QString& line : lines_) width = std::max(width, metrics.horizontalAdvance(line));
    const int textHeight = metrics.height() * static_cast<int>(lines_.size());

    // The panel spans the form's top; the label fills it inside its border.
    const int formWidth = 2 * kPanelBorder + width + kSideMargin;
    panel->setGeometry(0, 0, formWidth, textHeight + 2 * kPanelBorder);
    label->setGeometry(kPanelBorder, kPanelBorder, formWidth - 2 * kPanelBorder, textHeight);
    check->setGeometry(check->x(), panel->y() + panel->height() + kGap, check->sizeHint().width(),
                       std::max(check->height(), check->sizeHint().height()));
    const int buttonTop = check->y() + check->height() + kGap;
    button->move((formWidth - button->width()) / 2, buttonTop);
    setFixedSize(formWidth, buttonTop + button->height() + kFootMargin);
    setWindowTitle(caption_);
}

TfrmShowAgain& frmShowAgain() {
    static TfrmShowAgain* form = new TfrmShowAgain();  // kept for the run; Qt tears windows down at exit
    return *form;
}

}  // namespace quelvin
