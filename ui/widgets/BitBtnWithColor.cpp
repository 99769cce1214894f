/*
 * Provides a push button painted with its own face colour and a glyph strip of up to four images:
 * up, disabled, down and exclusive. RebuildImages splits the strip onto that colour and derives
 * any missing images. SetKind fills caption, modal result, default, cancel and glyph together.
 * Several setters call MarkCustom when they change one of these by hand. A click ends the
 * surrounding dialog with the modal result, except for Help and Close.
 */
#include "ui/widgets/BitBtnWithColor.h"

#include "core/runtime/HelpSystem.h"
#include "platform/canvas/Color.h"

#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include <algorithm>

// The standard kinds' glyphs are compiled into the program; a static library must register them itself.
static void InitButtonGlyphs() {
    // The lambda initialising a static local runs the registration only on the first call.
    // Q_INIT_RESOURCE must be used outside any namespace, which is why this function sits at file
    // scope.
    static const bool done = [] {
        Q_INIT_RESOURCE(buttonglyphs);
        return true;
    }();
    (void)done;
}

namespace quelvin {

namespace {

constexpr int kMaxGlyphs = 4;
// Indexes into images_, in the order the images appear in the strip.
enum GlyphState { Up = 0, Disabled = 1, Down = 2, Exclusive = 3 };

// Greyed from the up image: the dark pixels become an etched shape (a highlight one pixel down and right,
// the shadow on top), everything else the face.
QImage GreyedImage(const QImage& up, QRgb transparent, const QColor& face, const QColor& light,
                   const QColor& dark) {
    QImage result(up.size(), QImage::Format_ARGB32);
    result.fill(face);
    auto isInk = [&](int x, int y) {
        const QRgb px = up.pixel(x, y);
        // Ink is any pixel that is not the key colour and has grey level below 192.
        return px != transparent && qGray(px) < 192;
    };
    // The highlight pass runs first so the shadow overwrites it where they meet; ink in the last
    // row or column gets no highlight because it would fall outside the image.
    for (int y = 0; y < up.height(); ++y)
        for (int x = 0; x < up.width(); ++x)
            if (isInk(x, y) && x + 1 < up.width() && y + 1 < up.height())
                result.setPixel(x + 1, y + 1, light.rgb());
    for (int y = 0; y < up.height(); ++y)
        for (int x = 0; x < up.width(); ++x)
            if (isInk(x, y)) result.setPixel(x, y, dark.rgb());
    return result;
}

}  // namespace

// Help and Close carry 0 because OnClicked handles them itself; bkCustom yields an empty record.
TBitBtnKindInfo KindInfo(TBitBtnWithColorKind kind) {
    using K = TBitBtnWithColorKind;
    switch (kind) {
        case K::bkCustom:
            return {};
        case K::bkOK:
            return {QStringLiteral("OK"), 1, true, false, "BBCOK"};
        case K::bkCancel:
            return {QStringLiteral("Cancel"), 2, false, true, "BBCCANCEL"};
        case K::bkHelp:
            return {QStringLiteral("&Help"), 0, false, false, "BBCHELP"};
        case K::bkYes:
            return {QStringLiteral("&Yes"), 6, true, false, "BBCYES"};
        case K::bkNo:
            return {QStringLiteral("&No"), 7, false, true, "BBCNO"};
        case K::bkClose:
            return {QStringLiteral("&Close"), 0, false, false, "BBCCLOSE"};
        case K::bkAbort:
            return {QStringLiteral("Abort"), 3, false, false, "BBCABORT"};
        case K::bkRetry:
            return {QStringLiteral("&Retry"), 4, false, false, "BBCRETRY"};
        case K::bkIgnore:
            return {QStringLiteral("&Ignore"), 5, false, false, "BBCIGNORE"};
        case K::bkAll:
            return {QStringLiteral("&All"), 8, false, false, "BBCALL"};
    }
    // Reached only for values outside the listed kinds.
    return {};
}

void SetStandardGlyph(TBitBtnWithColor& button, TBitBtnWithColorKind kind) {
    InitButtonGlyphs();
    // Unlike SetKind, this goes through SetGlyph and so through MarkCustom; SetNumGlyphs then
    // splits the strip into two images.
    button.SetGlyph(QPixmap(QStringLiteral(":/glyphs/%1.png").arg(QLatin1String(KindInfo(kind).GlyphName))));
    button.SetNumGlyphs(2);
}

TBitBtnWithColor::TBitBtnWithColor(QWidget* parent)
    : QPushButton(parent), color_(FromQColor(palette().color(QPalette::Button))) {
    InitButtonGlyphs();
    // Autodefault is off, so focus alone never makes the button default.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { OnClicked(); });
}

void TBitBtnWithColor::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    RebuildImages();
    update();
}

TBitBtnWithColorKind TBitBtnWithColor::Kind() const {
    return kind_;
}

void TBitBtnWithColor::SetKind(TBitBtnWithColorKind kind) {
    // bkCustom only records the kind. The other kinds set fields directly, and cancel_ is set
    // before SetCancel(true), so that call sees no change and creates only the Escape shortcut.
    if (kind != TBitBtnWithColorKind::bkCustom) {
        const TBitBtnKindInfo info = KindInfo(kind);
        setText(info.Caption);
        modalResult_ = info.ModalResult;
        setDefault(info.Default);
        cancel_ = info.Cancel;
        // Disables an existing Escape shortcut when the new kind is not a cancel button.
        if (cancelKey_ != nullptr) cancelKey_->setEnabled(cancel_);
        if (cancel_) SetCancel(true);
        glyph_ = QPixmap(QStringLiteral(":/glyphs/%1.png").arg(QLatin1String(info.GlyphName)));
        numGlyphs_ = 2;
        RebuildImages();
        updateGeometry();
        update();
    }
    kind_ = kind;
}

void TBitBtnWithColor::SetCaption(const QString& caption) {
    setText(caption);
}

void TBitBtnWithColor::SetGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    MarkCustom();
    RebuildImages();
    updateGeometry();
    update();
}

void TBitBtnWithColor::SetNumGlyphs(int count) {
    // For example, 0 becomes 1 and 6 becomes 4.
    numGlyphs_ = std::clamp(count, 1, kMaxGlyphs);
    RebuildImages();
    updateGeometry();
    update();
}

void TBitBtnWithColor::SetDefault(bool value) {
    // The value is compared before setting it, so only a real change calls MarkCustom.
    if (value != isDefault()) MarkCustom();
    setDefault(value);
}

void TBitBtnWithColor::SetCancel(bool value) {
    if (value != cancel_) MarkCustom();
    cancel_ = value;
    if (cancel_ && cancelKey_ == nullptr) {
        // A window shortcut takes Escape before the dialog's own Escape handling sees it.
        cancelKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        cancelKey_->setContext(Qt::WindowShortcut);
        connect(cancelKey_, &QShortcut::activated, this, [this] {
            // A hidden or disabled button ignores Escape.
            if (isVisible() && isEnabled()) click();
        });
    }
    if (cancelKey_ != nullptr) cancelKey_->setEnabled(cancel_);
}

void TBitBtnWithColor::SetModalResult(int result) {
    if (result != modalResult_) MarkCustom();
    modalResult_ = result;
}

void TBitBtnWithColor::SetLayout(TButtonLayout layout) {
    layout_ = layout;
    updateGeometry();
    update();
}

void TBitBtnWithColor::SetMargin(int margin) {
    // Values below -1 become -1, which means the group is centred.
    margin_ = std::max(margin, -1);
    update();
}

void TBitBtnWithColor::SetSpacing(int spacing) {
    spacing_ = spacing;
    updateGeometry();
    update();
}

QPixmap TBitBtnWithColor::GlyphImage(int state) const {
    // A state outside 0 to 3 gives a null pixmap.
    if (state < 0 || state >= kMaxGlyphs) return {};
    return images_[static_cast<std::size_t>(state)];
}

// Each image of the strip on the face colour: pixels of the strip's transparent colour (its lower-left
// pixel) take `Color`.
void TBitBtnWithColor::RebuildImages() {
    for (QPixmap& image : images_) image = QPixmap();
    if (glyph_.isNull()) return;
    const QImage strip = glyph_.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = strip.pixel(0, strip.height() - 1);
    const QColor face = ToQColor(color_);
    // For example, a 64-pixel strip of 2 gives two 32-pixel images; a strip narrower than the
    // count gives 0, and every image stays null.
    const int width = strip.width() / numGlyphs_;
    if (width <= 0) return;
    std::array<QImage, kMaxGlyphs> built;
    for (int i = 0; i < numGlyphs_; ++i) {
        QImage part = strip.copy(i * width, 0, width, strip.height());
        QImage on(part.size(), QImage::Format_ARGB32);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QRgb px = part.pixel(x, y);
                // Key-coloured or fully transparent pixels take the face colour; all other pixels
                // are kept as they are.
                on.setPixel(x, y, px == transparent || qAlpha(px) == 0 ? face.rgb() : px);
            }
        built[static_cast<std::size_t>(i)] = on;
    }
    // With a single image the disabled look is etched from the up image using the palette's Light
    // and Dark; with two or more the strip supplies it.
    if (numGlyphs_ < 2) {
        const QImage up = strip.copy(0, 0, width, strip.height());
        built[Disabled] = GreyedImage(up, transparent, face, palette().color(QPalette::Light),
                                      palette().color(QPalette::Dark));
    }
    // Missing down and exclusive images fall back to the up image.
    if (numGlyphs_ < 3) built[Down] = built[Up];
    if (numGlyphs_ < 4) built[Exclusive] = built[Up];
    for (std::size_t i = 0; i < images_.size(); ++i) images_[i] = QPixmap::fromImage(built[i]);
}

QSize TBitBtnWithColor::sizeHint() const {
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    QSize glyphSize = images_[Up].isNull() ? QSize() : images_[Up].size();
    // The gap is used only when both glyph and caption exist; a negative spacing counts as 0 here.
    int gap = glyphSize.isEmpty() || text().isEmpty() ? 0 : std::max(spacing_, 0);
    QSize content;
    if (layout_ == TButtonLayout::blGlyphLeft || layout_ == TButtonLayout::blGlyphRight)
        content = QSize(glyphSize.width() + gap + textSize.width(),
                        std::max(glyphSize.height(), textSize.height()));
    else
        content = QSize(std::max(glyphSize.width(), textSize.width()),
                        glyphSize.height() + gap + textSize.height());
    QStyleOptionButton option;
    initStyleOption(&option);
    // Never smaller than 75 by 25.
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this).expandedTo(QSize(75, 25));
}

void TBitBtnWithColor::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Checked buttons are drawn pressed too.
    const bool down = isDown() || isChecked();
    const bool disabled = !isEnabled();

    // The style's frame, then the face in our colour inside it.
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const int frame = std::max(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this));
    painter.fillRect(rect().adjusted(frame, frame, -frame, -frame), ToQColor(color_));

    QRect area = rect().adjusted(frame, frame, -frame, -frame);
    // Pressed content shifts one pixel right and down.
    if (down) area.translate(1, 1);

    const QPixmap& glyph = images_[disabled ? Disabled : (down ? Down : Up)];
    const QSize glyphSize = glyph.isNull() ? QSize(0, 0) : glyph.deviceIndependentSize().toSize();
    const QSize textSize = text().isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextShowMnemonic, text());
    const bool horizontal = layout_ == TButtonLayout::blGlyphLeft || layout_ == TButtonLayout::blGlyphRight;

    // Along the layout's axis, as the glyph button places them: `Margin` from the glyph's edge (-1: the group
    // centred), `Spacing` between glyph and caption (-1: spread evenly); no gap when either is missing.
    const int extent = horizontal ? area.width() : area.height();
    const int glyphLength = horizontal ? glyphSize.width() : glyphSize.height();
    const int textLength = horizontal ? textSize.width() : textSize.height();
    int margin = margin_;
    int gap = glyphLength == 0 || textLength == 0 ? 0 : spacing_;
    if (margin < 0) {
        if (gap < 0) {
            // Example: extent 70, glyph 16 and text 24 give margin = gap = (70 − 40) / 3 = 10,
            // which leaves 10 at the far end.
            margin = (extent - glyphLength - textLength) / 3;
            gap = margin;
        } else {
            // The +1 rounds an odd remainder up, e.g. (70 − 16 − 4 − 24 + 1) / 2 = 13.
            margin = (extent - glyphLength - gap - textLength + 1) / 2;
        }
    } else if (gap < 0) {
        gap = (extent - margin - glyphLength - textLength) / 2;
    }
    const bool glyphFirst = layout_ == TButtonLayout::blGlyphLeft || layout_ == TButtonLayout::blGlyphTop;
    // In glyph-right and glyph-bottom layouts, the margin is measured from the far edge.
    const int glyphPos = glyphFirst ? margin : extent - margin - glyphLength;
    const int textPos = glyphFirst ? glyphPos + glyphLength + gap : glyphPos - gap - textLength;
    QRect glyphRect;
    QRect textRect;
    if (horizontal) {
        glyphRect = QRect(area.left() + glyphPos, area.top() + (area.height() - glyphSize.height()) / 2,
                          glyphSize.width(), glyphSize.height());
        textRect = QRect(area.left() + textPos, area.top(), textSize.width(), area.height());
    } else {
        glyphRect = QRect(area.left() + (area.width() - glyphSize.width()) / 2, area.top() + glyphPos,
                          glyphSize.width(), glyphSize.height());
        textRect = QRect(area.left(), area.top() + textPos, area.width(), textSize.height());
    }
    if (!glyph.isNull()) painter.drawPixmap(glyphRect.topLeft(), glyph);
    if (!textSize.isEmpty()) {
        painter.setPen(
            palette().color(disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame sits 4 pixels inside the button's edge.
        focus.rect = rect().adjusted(4, 4, -4, -4);
        focus.backgroundColor = ToQColor(color_);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

// A double click counts as one more press, so two quick clicks are two clicks.
void TBitBtnWithColor::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TBitBtnWithColor::changeEvent(QEvent* event) {
    // The greyed image takes its colours from the palette, so palette and style changes rebuild
    // every image.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) RebuildImages();
    QPushButton::changeEvent(event);
}

void TBitBtnWithColor::OnClicked() {
    switch (kind_) {
        case TBitBtnWithColorKind::bkHelp:
            // The nearest widget up the chain, the button itself first, that names a help topic.
            for (QWidget* w = this; w != nullptr; w = w->parentWidget()) {
                const QString topic = w->property("helpTopic").toString();
                if (topic.isEmpty()) continue;
                // A named topic ends the search even when no help system exists.
                if (HelpSystem != nullptr) HelpSystem->ShowTopic(topic.toStdString());
                break;
            }
            return;
        case TBitBtnWithColorKind::bkClose:
            // Close shuts the window whatever the modal result is.
            window()->close();
            return;
        default:
            break;
    }
    // A result of 0 does nothing, and a window that is not a QDialog is left open.
    if (modalResult_ != 0)
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(modalResult_);
}

}  // namespace quelvin
