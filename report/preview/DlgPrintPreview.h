#pragma once
// TDlgPrintPreview: the modal preview window of a generated report. It owns the builder and the document,
// shows one page at a time at a zoom of its own (pages rendered at the screen's resolution and cached per
// page and zoom), pages by buttons, previous/next and sections, prints a page or the report, and regenerates
// the report in place after the report formats were changed.

#include "report/ReportBuilder.h"
#include "report/document/PageSetup.h"
#include "report/document/ReportDocument.h"
#include "report/preview/PreviewNavigator.h"

#include <QDialog>
#include <QImage>

#include <map>
#include <memory>
#include <utility>

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace Ui {
class DlgPrintPreview;
}

namespace quelvin {

class ReportContext;

class TDlgPrintPreview : public QDialog {
    Q_OBJECT
public:
    // The window takes the builder and the document it generated for `setup`; it is made without a parent
    // (a disabled main window would disable it) and localised.
    TDlgPrintPreview(std::unique_ptr<TReportBuilder> builder, ReportContext& context, const PageSetup& setup);
    ~TDlgPrintPreview() override;

    Ui::DlgPrintPreview& Form() const { return *ui_; }
    const PreviewNavigator& Navigator() const { return navigator_; }
    TReportBuilder& Builder() const { return *builder_; }
    const ReportDocument* Document() const { return document_.get(); }
    // The page button of `page` (from 1), or none.
    QAbstractButton* PageButton(int page) const;
    // The previewer's zoom factor in percent.
    int ZoomFactor() const { return zoom_; }
    // Page `page` at `zoom` percent of the screen's resolution, from the cache when it was drawn before.
    QImage PageImage(int page, int zoom);
    // Pictures drawn since the report was (re)loaded; pages taken from the cache are not counted.
    int PagesRendered() const { return rendered_; }

    // ---- Handlers
    void FormShow();
    void ButtonPanelButtonClick(int index);
    void btZoom100Click();
    void btZoomPageWidthClick();
    void btZoomPageSizeClick();
    void ZoomButtonsChanging();
    void ZoomButtonsMouseDown();
    void ZoomButtonsMouseUp();
    void btPrintPageClick();
    void btPrintReportClick();
    void btPrevClick();
    void btNextClick();
    void FilePreviewPageChange();
    void comboReportPagesChange();
    void btConfigure_ReportClick();
    void btDoneClick();
    void btHelpClick();

    // ---- Routines
    // Loads the document: one button per page, the section list, page 1, the zoom shown.
    void SetupPreview();
    void ShowZoom();
    void GotoPage(int page);

    // Closing the window other than by Done gives Cancel (2).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetZoomFactor(int zoom);
    void ShowPage();
    void LayoutNavigation();
    void Print(bool currentPageOnly);

    std::unique_ptr<Ui::DlgPrintPreview> ui_;
    std::unique_ptr<TReportBuilder> builder_;
    std::unique_ptr<ReportDocument> document_;
    ReportContext& context_;
    PageSetup setup_;
    PreviewNavigator navigator_;
    QButtonGroup* pageButtons_ = nullptr;
    QLabel* page_ = nullptr;
    int zoom_ = 100;
    bool shown_ = false;
    bool zoomMouseDown_ = false;
    std::map<std::pair<int, int>, QImage> cache_;
    int rendered_ = 0;
};

}  // namespace quelvin
