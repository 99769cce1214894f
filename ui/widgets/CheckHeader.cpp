/*
 * Draws header check boxes from the model's Qt::CheckStateRole header data and widens those
 * sections to fit them. The header keeps no check state of its own: each paint reads it from the
 * model again.
 */
#include "ui/widgets/CheckHeader.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace quelvin {

namespace {

// Takes the style's indicator size from a default option and places the box 3 pixels in from the
// section's left, centred vertically; a 13-pixel box in a 25-pixel-high section sits at top + 6.
QRect CheckBoxRect(const QWidget* widget, const QRect& section) {
    QStyleOptionButton option;
    const QRect box = widget->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, widget);
    return QRect(section.left() + 3, section.top() + (section.height() - box.height()) / 2, box.width(),
                 box.height());
}

}  // namespace

CheckHeader::CheckHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void CheckHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // save and restore keep the base painting's pen, brush and clip from carrying over to the
    // check box.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const QVariant state = model() == nullptr
                               ? QVariant()
                               : model()->headerData(logicalIndex, orientation(), Qt::CheckStateRole);
    // An invalid variant (no check state, or no model) leaves the section as plain text.
    if (!state.isValid()) return;
    QStyleOptionButton option;
    option.rect = CheckBoxRect(this, rect);
    // Only Qt::Checked draws as on; a partially checked state draws unchecked.
    option.state =
        QStyle::State_Enabled | (state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
}

QSize CheckHeader::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (model() != nullptr && model()->headerData(logicalIndex, orientation(), Qt::CheckStateRole).isValid())
        size.rwidth() += CheckBoxRect(this, QRect(0, 0, 0, size.height())).width() + 6;
    return size;
}

}  // namespace quelvin
