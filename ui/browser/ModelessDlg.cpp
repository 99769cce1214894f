/*
 * Builds a fixed-size modeless progress box: a plain-text label of fixed width for up to two
 * lines, a bar, and a percentage label beside the bar, centred over the owner's window. SetRange
 * and SetPosition keep their own copies of minimum, maximum and position, so the percentage and
 * Step come from the values given rather than from the bar's adjusted range. SetText trims and
 * elides the text to fit the label.
 */
#include "ui/browser/ModelessDlg.h"

#include "core/text/Format.h"
#include "platform/TextCodec.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quelvin {

namespace {

constexpr int kTextWidth = 360;

}  // namespace

TModelessDlg::TModelessDlg(int position, int maximum, int minimum, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ModelessDlg"));
    setModal(false);
    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setTextFormat(Qt::PlainText);
    Text->setFixedWidth(kTextWidth);
    // Two lines tall from the start, so the box keeps its height when a second line appears.
    Text->setMinimumHeight(2 * Text->fontMetrics().lineSpacing());
    Text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Meter = new QProgressBar(this);
    Meter->setObjectName(QStringLiteral("Meter"));
    Meter->setTextVisible(false);
    lblPct = new QLabel(this);
    lblPct->setObjectName(QStringLiteral("lblPct"));
    lblPct->setTextFormat(Qt::PlainText);
    // Wide enough for "100 %", so the bar keeps its width as the percentage grows.
    lblPct->setMinimumWidth(lblPct->fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 4);
    lblPct->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* bar = new QHBoxLayout;
    bar->addWidget(Meter, 1);
    bar->addWidget(lblPct);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text);
    layout->addLayout(bar);
    // The box takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The range goes first, so SetPosition divides by the new span.
    SetRange(minimum, maximum);
    SetPosition(position);

    // Sized before centring, so rect() is the final size.
    adjustSize();
    const QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    // If there is no visible owner window and no primary screen, the area is the box's own rect
    // and it lands at the origin.
    const QRect area = over != nullptr && over->isVisible()
                           ? over->geometry()
                           : (QGuiApplication::primaryScreen() != nullptr
                                  ? QGuiApplication::primaryScreen()->availableGeometry()
                                  : QRect(0, 0, width(), height()));
    move(area.center() - rect().center());
}

void TModelessDlg::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // The bar's range is never inverted: when maximum is below minimum, the bar gets an empty
    // range at minimum, while maximum_ keeps the given value for the percentage.
    Meter->setRange(minimum, std::max(minimum, maximum));
}

void TModelessDlg::SetPosition(int value) {
    position_ = value;
    Meter->setValue(value);
    // A range of one name is empty: it shows as done rather than dividing by zero.
    const long long span = static_cast<long long>(maximum_) - minimum_;
    // Integer division truncates. For example, range 0..200 at 50 gives 25, and range 0..3 at 1
    // gives 33; a span of 1 at INT_MAX exceeds int32, hence the clamp.
    long long percent = span == 0 ? 100 : static_cast<long long>(value) * 100 / span;
    percent = std::clamp<long long>(percent, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max());
    lblPct->setText(FromCp1252(Format("%d %%", {static_cast<int32_t>(percent)})));
}

void TModelessDlg::SetText(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    while (lines.size() > 2) lines.removeLast();
    const QFontMetrics metrics = Text->fontMetrics();
    const int width = Text->width() - 2 * Text->margin();
    for (QString& line : lines) {
        // A trailing carriage return of a CRLF line is dropped, so it neither shows nor counts
        // toward the width.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        line = metrics.elidedText(line, Qt::ElideMiddle, width);
    }
    Text->setText(lines.join(QLatin1Char('\n')));
}

}  // namespace quelvin
