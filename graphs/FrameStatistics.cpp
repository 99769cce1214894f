#include "graphs/FrameStatistics.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include <array>
#include <span>

#include "core/runtime/ResourceDLL.h"
#include "platform/canvas/Color.h"

namespace quelvin {

TFrameStatistics::TFrameStatistics(QWidget* parent) : QWidget(parent) {
    GroupBox = new QGroupBox(this);
    GroupBox->setObjectName("GroupBox");
    Image = new TImageBox(GroupBox);
    Image->setObjectName("Image");
    auto* inner = new QVBoxLayout(GroupBox);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(Image);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(GroupBox);
    Image->CanvasReplaced = [this](Canvas& canvas) {
        if (relCanvas_) relCanvas_->SetCanvas(canvas);
    };
}

TFrameStatistics::~TFrameStatistics() = default;

void TFrameStatistics::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TFrameStatistics::FrameResize() {
    if (relCanvas_) return;
    relCanvas_ = std::make_unique<TRelCanvas>(Image->PictureCanvas());
    relCanvas_->SetFontName("Arial");
    relCanvas_->SetOrigin(5, 0);
    relCanvas_->SetUnitX(70);
    relCanvas_->SetFontSize(8);
    GroupBox->setTitle(QString());
}

TRelCanvas& TFrameStatistics::RelCanvas() {
    if (!relCanvas_) FrameResize();
    return *relCanvas_;
}

void TFrameStatistics::Run(const std::vector<TRelCommand>& commands) {
    RelCanvas().Run(commands, FromQColor(GroupBox->palette().color(GroupBox->backgroundRole())));
    Image->update();
}

void TFrameStatistics::LoadLayout(std::string_view name) {
    std::array<TTextRec, TStatisticsTable::MaxLayoutItems> items{};
    const int count = ResourceObject != nullptr ? ResourceObject->ReadTextLayout(name, items) : 0;
    TRelCanvas& canvas = RelCanvas();
    Run(table_.Load(canvas.Engine(), std::span(items).first(static_cast<size_t>(count))));
}

void TFrameStatistics::DrawCell(int row, int column, std::string_view text, uint8_t alignment,
                                int32_t xOffset) {
    TRelCanvas& canvas = RelCanvas();
    Run(table_.DrawCell(canvas.Engine(), row, column, text, alignment, xOffset));
}

void TFrameStatistics::DrawLine(int line, std::string_view text) {
    TRelCanvas& canvas = RelCanvas();
    Run(table_.DrawLine(canvas.Engine(), line, text));
}

void TFrameStatistics::DrawTitle(std::string_view text) {
    TRelCanvas& canvas = RelCanvas();
    Run(table_.DrawTitle(canvas.Engine(), text));
}

}  // namespace quelvin
