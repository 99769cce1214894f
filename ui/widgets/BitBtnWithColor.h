#pragma once
// A glyph push button whose face is painted in a settable colour: the style draws the frame, then the face is
// filled with `Color` and the glyph (its transparent areas showing that colour) and caption go on top. Native
// styles ignore palette colours, hence the own paintEvent. A `Kind` other than bkCustom gives the standard
// caption, modal result, default or cancel role and two-image glyph of that kind.

#include "core/settings/ConfigRecords.h"

#include <QPixmap>
#include <QPushButton>
#include <QString>

#include <array>

class QShortcut;

namespace quelvin {

enum class TBitBtnWithColorKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum class TButtonStyle { bsAutoDetect, bsWin31, bsNew };

// What a kind gives the button: its caption, modal result, and its glyph's resource name
// (":/glyphs/<name>.png" in the program's Qt resources; empty for bkCustom).
struct TBitBtnKindInfo {
    QString Caption;
    int ModalResult = 0;
    bool Default = false;
    bool Cancel = false;
    const char* GlyphName = "";
};
TBitBtnKindInfo KindInfo(TBitBtnWithColorKind kind);

class TBitBtnWithColor : public QPushButton {
    Q_OBJECT
    // For the forms: <property name="Color" stdset="0"><number>14391647</number></property>.
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)

public:
    explicit TBitBtnWithColor(QWidget* parent = nullptr);

    // Red in the low byte (a settings colour); the default is the style's button face.
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    TBitBtnWithColorKind Kind() const;
    void SetKind(TBitBtnWithColorKind kind);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);  // keeps the kind

    // Up to four images side by side: up, disabled, down, held down.
    const QPixmap& Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap& glyph);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);  // 1..4; above 4 is stored as 4, below 1 as 1

    bool Default() const { return isDefault(); }
    void SetDefault(bool value);
    // The cancel role: Escape in the button's window presses it.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value);
    // Non-zero: a click ends the button's dialog with this result (1 OK, 2 Cancel, 6 Yes, 7 No ...).
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);

    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    int Margin() const { return margin_; }  // -1: glyph and caption centred
    void SetMargin(int margin);
    int Spacing() const { return spacing_; }  // pixels between glyph and caption
    void SetSpacing(int spacing);
    TButtonStyle Style() const { return style_; }
    void SetStyle(TButtonStyle style) { style_ = style; }

    // The image drawn for a state, built on `Color`: 0 up, 1 disabled, 2 down, 3 held down.
    QPixmap GlyphImage(int state) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnClicked();
    void RebuildImages();
    void MarkCustom() { kind_ = TBitBtnWithColorKind::bkCustom; }

    TColor color_;
    TBitBtnWithColorKind kind_ = TBitBtnWithColorKind::bkCustom;
    QPixmap glyph_;
    int numGlyphs_ = 1;
    bool cancel_ = false;
    int modalResult_ = 0;
    TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    TButtonStyle style_ = TButtonStyle::bsAutoDetect;
    std::array<QPixmap, 4> images_;
    QShortcut* cancelKey_ = nullptr;
};

// The standard two-image glyph of a kind without the kind's caption, modal result or roles: for dialogs whose
// OK must check first and whose Enter must not close them.
void SetStandardGlyph(TBitBtnWithColor& button, TBitBtnWithColorKind kind);

}  // namespace quelvin
