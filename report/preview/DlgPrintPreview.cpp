/*
 * Runs the modal preview of one report document. The constructor takes the document out of the
 * builder and connects each widget signal, through Guarded, to a handler. The first show calls
 * SetupPreview, which resets the picture cache and the PreviewNavigator and rebuilds the page
 * buttons and the section list. Every page change goes through GotoPage, which sets the
 * navigator's page, draws it and updates the section list, title, page button and arrows. Zoom
 * changes redraw only the shown page, through PageImage's cache keyed by page and zoom. Configure
 * regenerates the report with the same builder and then runs SetupPreview again.
 */
#include "report/preview/DlgPrintPreview.h"

#include "ui_DlgPrintPreview.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/text/Format.h"
#include "platform/Localizer.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "report/ReportContext.h"
#include "report/ReportDialogs.h"
#include "report/render/PrinterSetup.h"
#include "report/render/RenderToImage.h"
#include "report/render/RenderToPrinter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace quelvin {

namespace {

// The results exec() returns: Done gives 1, and any other close gives 2 through reject.
constexpr int kModalDone = 1;
constexpr int kModalCancel = 2;
constexpr int kTextCaption = 418;
constexpr const char* kHelpTopic = "Topics\\6._Creating_Reports\\Previewing_a_report.htm";
// One page button's size in pixels; the buttons sit in a grid of ButtonsPerRow columns at these
// steps.
constexpr int kPageButtonWidth = 23;
constexpr int kPageButtonHeight = 22;
// Room around the page in the view, and the depth of its shadow.
constexpr int kPageMargin = 10;
constexpr int kShadow = 3;
// What a fit leaves free on each side: the margin and the shadow, and room for the half percent a rounded
// factor may add, so a whole page fits without scroll bars.
constexpr int kFitMargin = 16;
// Pictures kept: a few pages at a few zooms; older ones are drawn again when needed.
constexpr std::size_t kCacheLimit = 24;

}  // namespace

TDlgPrintPreview::TDlgPrintPreview(std::unique_ptr<TReportBuilder> builder, ReportContext& context,
                                   const PageSetup& setup)
    : QDialog(nullptr),
      ui_(std::make_unique<Ui::DlgPrintPreview>()),
      builder_(std::move(builder)),
      context_(context),
      setup_(setup) {
    ui_->setupUi(this);
    // With CustomizeWindowHint only the listed hints apply: a title bar with minimise and maximise
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    setWindowModality(Qt::ApplicationModal);
    // Without a loaded resource object the form keeps the texts it was designed with.
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    // A null builder leaves document_ null, and the paths that use the document check for that.
    if (builder_ != nullptr) document_ = builder_->TakeDocument();

    // The label holds the framed page picture; setWidget hands its ownership to the scroll area.
    page_ = new QLabel;
    page_->setAlignment(Qt::AlignCenter);
    page_->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    ui_->PreviewWindow->setWidget(page_);
    ui_->PreviewWindow->setBackgroundRole(QPalette::Dark);

    // The group is exclusive, so checking the shown page's button unchecks the previous one.
    // Button ids are the page minus 1.
    pageButtons_ = new QButtonGroup(this);
    pageButtons_->setExclusive(true);
    // Guarded wraps a callable without arguments, so the id is captured and the wrapper is called
    // at once.
    connect(pageButtons_, &QButtonGroup::idClicked, this,
            [this](int id) { Guarded([this, id] { ButtonPanelButtonClick(id); })(); });

    connect(ui_->btZoom100, &QPushButton::clicked, this, Guarded([this] { btZoom100Click(); }));
    connect(ui_->btZoomPageWidth, &QPushButton::clicked, this, Guarded([this] { btZoomPageWidthClick(); }));
    connect(ui_->btZoomPageSize, &QPushButton::clicked, this, Guarded([this] { btZoomPageSizeClick(); }));
    // Every step refreshes the caption, but the page is redrawn only through ZoomButtonsMouseUp.
    connect(ui_->ZoomButtons, &QSpinBox::valueChanged, this, Guarded([this] {
                ZoomButtonsChanging();
                // Keys and the wheel change the zoom at once; a click waits for the button's release.
                if (!zoomMouseDown_) ZoomButtonsMouseUp();
            }));
    // The filter sees the spin box's mouse presses and releases, which set and clear
    // zoomMouseDown_.
    ui_->ZoomButtons->installEventFilter(this);
    connect(ui_->btPrintPage, &QPushButton::clicked, this, Guarded([this] { btPrintPageClick(); }));
    connect(ui_->btPrintReport, &QPushButton::clicked, this, Guarded([this] { btPrintReportClick(); }));
    connect(ui_->btPrev, &QPushButton::clicked, this, Guarded([this] { btPrevClick(); }));
    connect(ui_->btNext, &QPushButton::clicked, this, Guarded([this] { btNextClick(); }));
    connect(ui_->comboReportPages, &QComboBox::activated, this,
            Guarded([this] { comboReportPagesChange(); }));
    connect(ui_->btConfigure_Report, &QPushButton::clicked, this,
            Guarded([this] { btConfigure_ReportClick(); }));
    connect(ui_->btDone, &QPushButton::clicked, this, Guarded([this] { btDoneClick(); }));
    connect(ui_->btHelp, &QPushButton::clicked, this, Guarded([this] { btHelpClick(); }));
}

TDlgPrintPreview::~TDlgPrintPreview() = default;

// SetupPreview gives each button the id page - 1. QButtonGroup::button returns null for an unknown
// id, so page 0 gives none.
QAbstractButton* TDlgPrintPreview::PageButton(int page) const {
    return pageButtons_->button(page - 1);
}

QImage TDlgPrintPreview::PageImage(int page, int zoom) {
    const auto key = std::make_pair(page, zoom);
    // A cache hit returns the stored picture and does not raise rendered_.
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    // No document, or a page out of range, gives a null image, and that image is not cached.
    if (document_ == nullptr || page < 1 || page > document_->PageCount()) return {};
    // When the cache is full it is emptied whole rather than dropping its oldest entry, so it
    // never holds more than kCacheLimit pictures.
    if (cache_.size() >= kCacheLimit) cache_.clear();
    // Example: at 96 pixels per inch and a zoom of 150 the page is rendered at 144 dots per inch.
    const double dpi = static_cast<double>(context_.PixelsPerInch()) * zoom / 100.0;
    QImage image = RenderToImage(*document_, page, dpi);
    ++rendered_;
    cache_.emplace(key, image);
    return image;
}

// ---- Showing

void TDlgPrintPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent can come more than once; the flag makes sure the preview is loaded only on the
    // first.
    if (!shown_) {
        shown_ = true;
        Guarded([this] { FormShow(); })();
    }
}

void TDlgPrintPreview::FormShow() {
    SetupPreview();
}

void TDlgPrintPreview::SetupPreview() {
    // The cache is reset because a regenerated document reuses the page numbers and zooms of the
    // old one.
    cache_.clear();
    rendered_ = 0;
    // With no document the navigator gets 0 pages, which makes the current page 0 and leaves the
    // label empty.
    navigator_.SetReport(document_ != nullptr ? document_->PageCount() : 0,
                         builder_ != nullptr ? builder_->SectionList() : std::vector<ReportSectionEntry>{});

    // The old buttons are removed and deleted so that each page id stays unique when a report is
    // loaded again.
    for (QAbstractButton* button : pageButtons_->buttons()) {
        pageButtons_->removeButton(button);
        delete button;
    }
    for (int page = 1; page <= navigator_.PageCount(); ++page) {
        auto* button = new QToolButton(ui_->ButtonPanel);
        button->setText(QString::number(page));
        button->setCheckable(true);
        // Example: page 10 falls in row 1, column 1, so its button is placed at 23, 22 pixels.
        button->setGeometry(PreviewNavigator::ButtonColumn(page) * kPageButtonWidth,
                            PreviewNavigator::ButtonRow(page) * kPageButtonHeight, kPageButtonWidth,
                            kPageButtonHeight);
        button->show();
        pageButtons_->addButton(button, page - 1);
    }

    ui_->comboReportPages->clear();
    for (const ReportSectionEntry& section : navigator_.Sections())
        ui_->comboReportPages->addItem(FromCp1252(section.Name), section.Page);
    LayoutNavigation();

    // The navigator's current page is now 1, or 0 without pages. GotoPage draws it, selects its
    // section and sets the title and arrows.
    GotoPage(navigator_.CurrentPage());
    {
        // Signals are blocked so that setting the value does not reach the valueChanged handler.
        const QSignalBlocker quiet(ui_->ZoomButtons);
        ui_->ZoomButtons->setValue(zoom_);
    }
    ShowZoom();
}

// The button panel takes its rows; the section list and the group follow it down.
void TDlgPrintPreview::LayoutNavigation() {
    const PreviewNavigator::Size size = navigator_.PanelSize(kPageButtonWidth, kPageButtonHeight);
    QWidget* panel = ui_->ButtonPanel;
    // The panel is at least 1 x 1 pixel, so a report without pages still gets a valid size.
    panel->resize(std::max(size.Width, 1), std::max(size.Height, 1));
    QComboBox* combo = ui_->comboReportPages;
    // The section list sits 8 pixels below the panel and never closer than one button row to the
    // panel's top.
    combo->move(combo->x(), panel->y() + std::max(size.Height, kPageButtonHeight) + 8);
    QGroupBox* group = ui_->gbPreviewNavigate;
    // The group grows with the list but never drops below 137 pixels.
    group->resize(group->width(), std::max(137, combo->y() + combo->height() + 12));
}

void TDlgPrintPreview::ShowPage() {
    const int page = navigator_.CurrentPage();
    // A current page of 0 means the report has no pages.
    if (page < 1) {
        page_->clear();
        return;
    }
    const QImage image = PageImage(page, zoom_);
    // The canvas is kShadow pixels wider and taller than the page. A black rectangle offset by
    // kShadow shows on the right and bottom as the shadow, and the page is drawn over it at the
    // origin.
    QImage framed(image.width() + kShadow, image.height() + kShadow, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.fillRect(kShadow, kShadow, image.width(), image.height(), Qt::black);
    painter.drawImage(0, 0, image);
    painter.end();
    page_->setPixmap(QPixmap::fromImage(framed));
    // adjustSize lets the scroll area bring in scroll bars when the framed page outgrows the view.
    page_->adjustSize();
}

void TDlgPrintPreview::ShowZoom() {
    ui_->pnlZoom->setCaption(QString::asprintf("%d%%", ui_->ZoomButtons->value()));
    ui_->pnlZoom->repaint();
}

void TDlgPrintPreview::SetZoomFactor(int zoom) {
    // The zoom is kept at 1 percent or more, so the dpi given to the renderer stays above 0.
    zoom_ = std::max(1, zoom);
    ShowPage();
    {
        const QSignalBlocker quiet(ui_->ZoomButtons);
        ui_->ZoomButtons->setValue(zoom_);
    }
    ShowZoom();
}

// ---- Zoom

void TDlgPrintPreview::btZoom100Click() {
    SetZoomFactor(100);
}

// The fits take the scroll area's whole inside: a page as wide as the view is taller than it, so room is
// kept for the vertical scroll bar; a whole page needs none.
void TDlgPrintPreview::btZoomPageWidthClick() {
    const QScrollArea* area = ui_->PreviewWindow;
    // Example: 1000 pixels inside with a 17-pixel scroll bar leaves 983. An 8.5-inch page at 96
    // ppi is 816 pixels, so the zoom is (983 - 32) / 816 x 100, which rounds to 117.
    const int width = area->contentsRect().width() - area->verticalScrollBar()->sizeHint().width();
    // The shown document's paper is used; the setup passed in counts only when there is no
    // document.
    const PageSetup& paper = document_ != nullptr ? document_->Setup() : setup_;
    SetZoomFactor(
        PreviewNavigator::PageWidthZoom(width, paper.PaperWidth, context_.PixelsPerInch(), kFitMargin));
}

void TDlgPrintPreview::btZoomPageSizeClick() {
    const QRect view = ui_->PreviewWindow->contentsRect();
    const PageSetup& paper = document_ != nullptr ? document_->Setup() : setup_;
    // The smaller of the two fits is taken, so the page fits both across and down.
    SetZoomFactor(PreviewNavigator::WholePageZoom(view.width(), view.height(), paper.PaperWidth,
                                                  paper.PaperHeight, context_.PixelsPerInch(), kFitMargin));
}

void TDlgPrintPreview::ZoomButtonsChanging() {
    ShowZoom();
}

void TDlgPrintPreview::ZoomButtonsMouseDown() {
    ShowZoom();
}

void TDlgPrintPreview::ZoomButtonsMouseUp() {
    ui_->ZoomButtons->repaint();
    ShowZoom();
    // Only a changed value redraws; a release without a step leaves the page as it is.
    if (zoom_ != ui_->ZoomButtons->value()) {
        zoom_ = ui_->ZoomButtons->value();
        ShowPage();
    }
}

bool TDlgPrintPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->ZoomButtons) {
        if (event->type() == QEvent::MouseButtonPress) {
            // This is set before the press makes its step, so valueChanged leaves the redraw to
            // the release.
            zoomMouseDown_ = true;
            Guarded([this] { ZoomButtonsMouseDown(); })();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The spin box steps on the press, so the release comes after the last step.
            const bool result = QDialog::eventFilter(watched, event);
            // The flag is cleared only after the base filter has run, then the release redraws
            // once for the final value.
            zoomMouseDown_ = false;
            Guarded([this] { ZoomButtonsMouseUp(); })();
            return result;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Navigation

void TDlgPrintPreview::ButtonPanelButtonClick(int index) {
    // The index is the button id, which is the page minus 1.
    GotoPage(index + 1);
}

void TDlgPrintPreview::GotoPage(int page) {
    // SetCurrentPage clamps, so Prev on page 1 or Next on the last page just redraws the same
    // page.
    navigator_.SetCurrentPage(page);
    ShowPage();
    // SectionAtPage returns -1 for a page before every section, which leaves the combo with no
    // selection.
    ui_->comboReportPages->setCurrentIndex(navigator_.SectionAtPage(navigator_.CurrentPage()));
    FilePreviewPageChange();
}

void TDlgPrintPreview::btPrevClick() {
    GotoPage(navigator_.CurrentPage() - 1);
}

void TDlgPrintPreview::btNextClick() {
    GotoPage(navigator_.CurrentPage() + 1);
}

void TDlgPrintPreview::FilePreviewPageChange() {
    const int page = navigator_.CurrentPage();
    setWindowTitle(FromCp1252(Format(GetResourceString(kTextCaption), {page, navigator_.PageCount()})));
    // Page 0 has no button, so nothing is checked.
    if (QAbstractButton* button = PageButton(page)) button->setChecked(true);
    ui_->btPrev->setEnabled(navigator_.PrevEnabled());
    ui_->btNext->setEnabled(navigator_.NextEnabled());
}

void TDlgPrintPreview::comboReportPagesChange() {
    // An entry of -1 makes FirstPageOfEntry use the combo's current index. That index is -1 when
    // nothing is selected, which gives -1, so there is no jump.
    const int page = navigator_.FirstPageOfEntry(-1, ui_->comboReportPages->currentIndex());
    if (page >= 0) GotoPage(page);
}

// ---- Printing

void TDlgPrintPreview::btPrintPageClick() {
    Print(true);
}

void TDlgPrintPreview::btPrintReportClick() {
    Print(false);
}

void TDlgPrintPreview::Print(bool currentPageOnly) {
    // Without a document nothing is printed and no dialog opens.
    if (document_ == nullptr) return;
    ReportDialogs& dialogs = ReportDialogSeams();
    if (!dialogs.PrinterAvailable()) {
        dialogs.NoPrinterWarning();
        return;
    }
    const int current = navigator_.CurrentPage();
    QPrinter printer(QPrinter::HighResolution);
    // The default printer is preselected, or else the first one available.
    if (const std::optional<QPrinterInfo> info = CurrentPrinter())
        printer.setPrinterName(info->printerName());
    PrintChoice choice;
    // For a single page the dialog's range starts as the current page.
    if (currentPageOnly) choice.From = choice.To = current;
    if (!dialogs.PrintDialog(printer, choice, document_->PageCount())) return;
    if (currentPageOnly)
        RenderToPrinter(*document_, printer, current, current, choice.Copies);
    else
        RenderToPrinter(*document_, printer, choice.From, choice.To > 0 ? choice.To : document_->PageCount(),
                        choice.Copies);
}

// ---- Configure, done, help

void TDlgPrintPreview::btConfigure_ReportClick() {
    // The report is regenerated only when the formats dialog returned true.
    if (builder_ == nullptr || !context_.ConfigureReportFormats(nullptr)) return;
    builder_->SetReportFormat(nullptr);
    builder_->SetAbortable(false);
    // The new run cannot be aborted and uses the setup this window was made with.
    builder_->SetPageSetup(setup_);
    // The run keeps events flowing for its status window; this window waits meanwhile, so that no second
    // run or Done can start inside it.
    setEnabled(false);
    bool generated = false;
    try {
        generated = builder_->GenerateReport();
    } catch (...) {
        // The window is enabled again before the exception goes on.
        setEnabled(true);
        throw;
    }
    setEnabled(true);
    // A run that did not generate keeps the old document and preview.
    if (!generated) return;
    // This replaces the old document; SetupPreview then drops the pictures cached from it.
    document_ = builder_->TakeDocument();
    SetupPreview();
}

void TDlgPrintPreview::btDoneClick() {
    done(kModalDone);
}

void TDlgPrintPreview::btHelpClick() {
    if (HelpSystem != nullptr) HelpSystem->ShowTopic(kHelpTopic);
}

// The window has no Cancel: Escape does not close it, and closing it by other means gives Cancel.
void TDlgPrintPreview::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDlgPrintPreview::reject() {
    done(kModalCancel);
}

}  // namespace quelvin
