/*
 * Paints the axis plans of the model layer onto a canvas. Each Paint function first resets the
 * canvas to a clear brush, a one-pixel black pen and black text with its own alignment, then asks
 * the planner for ticks and labels and draws them. PaintAxes runs the four parts in a fixed order
 * and hides the right caption by zeroing the right margin in a copy of the geometry. The canvas
 * measures text for the planners, so the plans follow its current font.
 */
#include "graphs/AxisPaint.h"

#include "platform/canvas/Canvas.h"

namespace quelvin {

namespace {

// The night-line bar fills asleep spans with the first colour and awake spans with the second.
constexpr TColor kBlack = 0;
constexpr TColor kWhite = 0xFFFFFF;

// Brush clear, a plain black pen, black text.
void Prepare(Canvas& canvas, TextAlignH horizontal, TextAlignV vertical) {
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.SetPen({kBlack, PenStyle::Solid, 1, PenMode::Copy});
    canvas.SetFontColor(kBlack);
    canvas.SetTextAlign(horizontal, vertical);
}

// Ticks are drawn first as separate segments from From to To, then the labels at their anchors
// with whatever alignment Prepare set. The caption and the night-line boxes are left to
// PaintTimeAxis.
void Draw(Canvas& canvas, const AxisTickPlan& plan) {
    for (const AxisTick& tick : plan.Ticks) {
        canvas.MoveTo(tick.From.x, tick.From.y);
        canvas.LineTo(tick.To.x, tick.To.y);
    }
    for (const AxisLabel& label : plan.Labels) canvas.TextOut(label.At.x, label.At.y, label.Text);
}

}  // namespace

void PaintAxes(Canvas& canvas, const TTimeGraph& graph, const AxisGeometry& geometry, std::string_view title,
               bool nightLine, bool rightAxis) {
    // A graph without readings draws nothing, not even the title.
    if (graph.ReadingCount() == 0) return;
    PaintLeftAxis(canvas, graph, geometry);
    if (rightAxis) PaintRightAxis(canvas, graph, geometry);
    // The right caption is written only over a right margin.
    AxisGeometry captions = geometry;
    // Only the copy loses the right margin. The time axis below still gets the real geometry.
    if (!rightAxis) captions.AxisRight = 0;
    PaintTitle(canvas, graph, captions, title);
    PaintTimeAxis(canvas, graph, geometry, nightLine);
}

void PaintLeftAxis(Canvas& canvas, const TTimeGraph& graph, const AxisGeometry& geometry) {
    Prepare(canvas, TextAlignH::Right, TextAlignV::Top);
    // The planner gets the height of a digit in the current font.
    Draw(canvas, PlanLeftAxis(graph, geometry, canvas.TextHeight("1")));
}

void PaintRightAxis(Canvas& canvas, const TTimeGraph& graph, const AxisGeometry& geometry) {
    Prepare(canvas, TextAlignH::Left, TextAlignV::Top);
    Draw(canvas, PlanRightAxis(graph, geometry, canvas.TextHeight("1")));
}

void PaintTitle(Canvas& canvas, const TTimeGraph& graph, const AxisGeometry& geometry,
                std::string_view title) {
    Prepare(canvas, TextAlignH::Centre, TextAlignV::Top);
    Draw(canvas, PlanTitle(graph, geometry, title, canvas.TextHeight("X")));
}

void PaintTimeAxis(Canvas& canvas, const TTimeGraph& graph, const AxisGeometry& geometry, bool nightLine) {
    Prepare(canvas, TextAlignH::Centre, TextAlignV::Top);
    // The caption's column is half the whole target: a paint event's clip covers only what it repaints.
    const AxisTickPlan plan = PlanTimeAxis(
        graph, geometry, canvas.ClipRect().width(), nightLine,
        [&canvas](std::string_view text) { return static_cast<int32_t>(canvas.TextWidth(text)); });
    Draw(canvas, plan);
    // The caption is placed by its baseline, unlike the labels, so the alignment is switched after
    // Draw. The next part resets it through Prepare.
    if (plan.HasCaption) {
        canvas.SetTextAlign(TextAlignH::Centre, TextAlignV::Baseline);
        canvas.TextOut(plan.Caption.At.x, plan.Caption.At.y, plan.Caption.Text);
    }
    for (const NightLineRect& rect : plan.NightLine) {
        canvas.SetBrush({rect.Asleep ? kBlack : kWhite, BrushStyle::Solid});
        canvas.Rectangle(rect.Box.Left, rect.Box.Top, rect.Box.Right, rect.Box.Bottom);
    }
    // Restores the clear brush that Prepare set, so the night-line fill does not carry over to
    // later drawing on this canvas.
    canvas.SetBrushStyle(BrushStyle::Clear);
}

}  // namespace quelvin
