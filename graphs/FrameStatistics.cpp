/*
 * Shows a statistics table in a group box, through an image box and a relative canvas, and can
 * scale the table to the frame. Each layout load, cell, line and title is recorded in drawn_
 * before it runs, so Redraw can replay the whole table after a size change. A layout load starts a
 * new record. The table turns each request into drawing commands, which Run executes with the
 * group box's background colour before repainting the image. With fitting on, Fit raises the font
 * size from 8 one step at a time, up to 48, while the table still fits the picture.
 */
#include "graphs/FrameStatistics.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <span>

#include "core/runtime/FlagScope.h"
#include "core/runtime/ResourceDLL.h"
#include "platform/canvas/Color.h"

namespace quelvin {

namespace {

constexpr int kFontSize = 8;
constexpr int kUnitX = 70;
constexpr int kOriginX = 5;
// The title's rule runs to relative x 600 (TStatisticsTable::DrawTitle); one line of text below the lowest
// item's row.
constexpr int32_t kRuleEnd = 600;
constexpr int32_t kLine = 100;
// Pixels kept free at the right and bottom edges of a fitted table.
constexpr int kMargin = 6;
constexpr int kLargestFontSize = 48;

// Scales the horizontal unit with the font size, rounded. Size 8 gives 70, size 9 gives (630 + 4)
// / 8 = 79, and size 12 gives (840 + 4) / 8 = 105.
int UnitXAt(int fontSize) {
    return (kUnitX * fontSize + kFontSize / 2) / kFontSize;
}

}  // namespace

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
    // A replaced picture canvas is handed to the relative canvas, so drawing goes to the current
    // one.
    Image->CanvasReplaced = [this](Canvas& canvas) {
        if (relCanvas_) relCanvas_->SetCanvas(canvas);
    };
    // With fitting on, a resized picture replays the table at a newly fitted size.
    Image->PictureResized = [this] {
        if (fit_) Redraw();
    };
}

TFrameStatistics::~TFrameStatistics() = default;

void TFrameStatistics::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TFrameStatistics::FrameResize() {
    // Created once, on the first resize or the first use, with the same origin, unit and font size
    // as the constants above.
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

void TFrameStatistics::SetFitToFrame(bool on) {
    if (fit_ == on) return;
    fit_ = on;
    Redraw();
}

int TFrameStatistics::FittedSize(int width, int height) {
    TRelCanvas& canvas = RelCanvas();
    int size = kFontSize;
    // Stops at the first size that overflows, and never goes below 8. Example: with an extent of
    // 600, size 12 needs 5 + 600 * 105 / 100 + 6 = 641 pixels. In a 640-wide image the loop stops
    // there and keeps 11, which needs 587.
    for (int candidate = kFontSize + 1; candidate <= kLargestFontSize; ++candidate) {
        canvas.SetFontSize(candidate);
        if (TableRight(candidate) > width || TableBottom(canvas.LineHeight()) > height) break;
        size = candidate;
    }
    return size;
}

int TFrameStatistics::TableRight(int fontSize) const {
    // X coordinates are in hundredths of the unit. The rule makes the table at least 600 of them
    // wide, even when no item reaches that far.
    return kOriginX + std::max(extentX_, kRuleEnd) * UnitXAt(fontSize) / 100 + kMargin;
}

int TFrameStatistics::TableBottom(int lineHeight) const {
    // One extra line below the lowest row. Y is in hundredths of the line height.
    return (extentY_ + kLine) * lineHeight / 100 + kMargin;
}

void TFrameStatistics::Fit() {
    TRelCanvas& canvas = RelCanvas();
    if (!fit_) {
        canvas.SetFontSize(kFontSize);
        canvas.SetUnitX(kUnitX);
        return;
    }
    // The frame is as tall as the table at the size its width allows: the page keeps the room below.
    // Only a shown frame has the sizes of its layout.
    if (isVisible()) {
        // The part of the frame's height not taken by the image.
        const int chrome = height() - Image->height();
        // The font size is chosen by width alone, with no height limit. The frame's fixed height
        // is then set to that table's height plus the rest of the frame.
        const int byWidth = FittedSize(Image->width(), QWIDGETSIZE_MAX);
        canvas.SetFontSize(byWidth);
        setFixedHeight(TableBottom(canvas.LineHeight()) + chrome);
    }
    const int size = FittedSize(Image->width(), Image->height());
    canvas.SetFontSize(size);
    // Only the fitted path changes the unit. Without fitting, the size and unit go back to 8 and
    // 70.
    canvas.SetUnitX(UnitXAt(size));
}

void TFrameStatistics::Redraw() {
    // A call made while a replay is running returns at once.
    if (drawn_.empty() || redrawing_) return;
    const FlagScope redrawing(redrawing_);
    // The replay works from a copy, because each Draw appends to drawn_ again and a layout load
    // resets it, so the record is rebuilt as it goes.
    const std::vector<Drawn> drawn = drawn_;
    drawn_.clear();
    for (const Drawn& item : drawn) Draw(item);
}

void TFrameStatistics::Draw(const Drawn& item) {
    switch (item.What) {
        case Drawn::Kind::Layout:
            LoadLayout(item.Text);
            break;
        case Drawn::Kind::Cell:
            DrawCell(item.Row, item.Column, item.Text, item.Alignment, item.XOffset);
            break;
        case Drawn::Kind::Line:
            DrawLine(item.Row, item.Text);
            break;
        case Drawn::Kind::Title:
            DrawTitle(item.Text);
            break;
    }
}

void TFrameStatistics::LoadLayout(std::string_view name) {
    std::array<TTextRec, TStatisticsTable::MaxLayoutItems> items{};
    // Without a language library the layout is empty: the extents stay 0 and the table loads no
    // items.
    const int count = ResourceObject != nullptr ? ResourceObject->ReadTextLayout(name, items) : 0;
    const auto loaded = std::span(items).first(static_cast<size_t>(count));
    extentX_ = 0;
    extentY_ = 0;
    for (const TTextRec& item : loaded) {
        extentX_ = std::max(extentX_, item.X);
        extentY_ = std::max(extentY_, item.Y);
    }
    // A layout starts a fresh record and drops the cells drawn before it.
    drawn_.assign(1, {Drawn::Kind::Layout, 0, 0, std::string(name)});
    // Fit runs once the extents are known and before the table is drawn at the chosen size.
    Fit();
    TRelCanvas& canvas = RelCanvas();
    Run(table_.Load(canvas.Engine(), loaded));
}

void TFrameStatistics::DrawCell(int row, int column, std::string_view text, uint8_t alignment,
                                int32_t xOffset) {
    drawn_.push_back({Drawn::Kind::Cell, row, column, std::string(text), alignment, xOffset});
    TRelCanvas& canvas = RelCanvas();
    Run(table_.DrawCell(canvas.Engine(), row, column, text, alignment, xOffset));
}

void TFrameStatistics::DrawLine(int line, std::string_view text) {
    drawn_.push_back({Drawn::Kind::Line, line, 0, std::string(text)});
    TRelCanvas& canvas = RelCanvas();
    Run(table_.DrawLine(canvas.Engine(), line, text));
}

void TFrameStatistics::DrawTitle(std::string_view text) {
    drawn_.push_back({Drawn::Kind::Title, 0, 0, std::string(text)});
    TRelCanvas& canvas = RelCanvas();
    Run(table_.DrawTitle(canvas.Engine(), text));
}

}  // namespace quelvin
