#include "ui/settings/FrameSelectColors.h"

namespace Ui {
class FrameSelectColors {};
}  // namespace Ui

namespace quelvin {

TFrameSelectColors::TFrameSelectColors(QWidget* parent) : QWidget(parent) {}
TFrameSelectColors::~TFrameSelectColors() = default;

}  // namespace quelvin
namespace quelvin {
void TFrameSelectColors::SetColors(const TGraphColors& colors) {
    colors_ = colors;
}
TGraphColors TFrameSelectColors::GetColors() const {
    return colors_;
}
void TFrameSelectColors::SetDefaultColors() {
    colors_ = DefaultGraphColors;
}
void TFrameSelectColors::SetLineGraph(bool lineGraph) {
    lineGraph_ = lineGraph;
}
void TFrameSelectColors::BPGraphClick() {}
void TFrameSelectColors::BPGraphPaint(Canvas&) {}
void TFrameSelectColors::ColorButtonClick(QToolButton*) {}
TimeGraphView* TFrameSelectColors::BPGraph() const {
    return nullptr;
}
QToolButton* TFrameSelectColors::ButtonFor(std::size_t) const {
    return nullptr;
}
}  // namespace quelvin
