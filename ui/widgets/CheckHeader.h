#pragma once
// The grids' horizontal header: a section whose header data holds a check state (Qt::CheckStateRole)
// draws a check box before its text.

#include <QHeaderView>

namespace quelvin {

// A horizontal header that draws a check box in the sections that have one (the model's header data).
class CheckHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit CheckHeader(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

}  // namespace quelvin
