/*
 * The main window builds its Designer form, then makes one helper object per page or command area,
 * lays out the widgets and connects the commands. Once all of these exist it publishes itself in
 * frmMain. One application-wide event filter suppresses tooltips when hints are off, hands each
 * key press once to a key preview, and re-places the graph legend when the thresholds tab resizes.
 * The remaining methods enable commands, reapply settings, switch between the start picture and
 * the pages, and open help for the visible page.
 */
#include "ui/MainWindow.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/FrameStatistics.h"
#include "graphs/TimeGraphView.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "platform/canvas/Color.h"
#include "ui/download/MainWindowMonitorHost.h"
#include "ui/login/LoginView.h"
#include "ui/login/MainWindowLoginHost.h"
#include "ui/main/CalipersView.h"
#include "ui/main/HourlyView.h"
#include "ui/main/MainWindowCalipersHost.h"
#include "ui/main/MainWindowHourlyHost.h"
#include "ui/main/MainWindowReadingsHost.h"
#include "ui/main/MainWindowStatisticsHost.h"
#include "ui/main/MainWindowSummaryHost.h"
#include "ui/main/ReadingsView.h"
#include "ui/main/StatisticsView.h"
#include "ui/main/SummaryView.h"
#include "ui/models/ReadingsTableModel.h"
#include "ui/widgets/ModelGrid.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QToolTip>

namespace quelvin {

// A QPointer becomes null when the window is destroyed, so code reaching the window through it
// must check it first.
QPointer<TfrmMain> frmMain;

namespace {

// The minimum width and the fixed height of every speed bar button, in pixels.
constexpr int kSpeedButtonWidth = 66;
constexpr int kSpeedButtonHeight = 62;
// Pixels kept between the legend's bottom edge and the bottom of the thresholds tab.
constexpr int kLegendBottomGap = 34;

}  // namespace

TfrmMain::TfrmMain(WindowServices& services, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::frmMain>()), services_(services) {
    ui->setupUi(this);
    // These helpers exist before BuildLayout, whose connected slots call calipers_; those slots
    // still check for null.
    calipers_ = MakeMainWindowCalipers(*this);
    hourly_ = MakeMainWindowHourly(*this);
    statistics_ = MakeMainWindowStatistics(*this);
    summary_ = MakeMainWindowSummary(*this);
    monitor_ = MakeMainWindowMonitorCommands(*this);
    BuildLayout();
    ConnectCommands();
    // This comes after BuildLayout, so the grid already carries the ReadingsTableModel that
    // ReadingsModel() casts to.
    readings_ = MakeMainWindowReadings(*this);
    // The filter goes in only once readings_ exists, because eventFilter calls
    // readings_->KeyPreview for every key press.
    qApp->installEventFilter(this);
    // The login view (it makes the auto-logoff timer and the users-file watch as children of the window)
    // comes after the window's own application filter: the filter installed last is asked first, so that its
    // activity watch sees every key, also one the window's key preview takes.
    login_ = MakeMainWindowLogin(*this);
    // The hook repaints the start picture only while it is visible.
    SetAfterMessageHook([this] { RepaintSplash(); });
    // The window is published last, once every helper and connection exists.
    frmMain = this;
}

TfrmMain::~TfrmMain() {
    // Cleared first so the hook can never call into a destroyed window.
    SetAfterMessageHook({});
    // At shutdown the application object may already be gone.
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

LoginView& TfrmMain::LoginState() {
    return *login_;
}

MonitorCommandsView& TfrmMain::MonitorCommands() {
    return *monitor_;
}

TFrameGraph* TfrmMain::GraphBP() const {
    return ui->GraphBP;
}

TFrameGraph* TfrmMain::HourlyAvgs() const {
    return ui->HourlyAvgs;
}

ModelGrid* TfrmMain::GridTabularData() const {
    return ui->GridTabularData;
}

ModelGrid* TfrmMain::GridHourlyAvgs() const {
    return ui->GridHourlyAvgs;
}

// The models are made with the window (BuildLayout) and live as long as their grids.
ReadingsTableModel& TfrmMain::ReadingsModel() const {
    // The cast is unchecked: it holds only while the model set in BuildLayout is still on the
    // grid.
    return *static_cast<ReadingsTableModel*>(ui->GridTabularData->model());
}

void TfrmMain::BuildLayout() {
    // The readings' colours are the readings graph's table, which the settings and the profiles change.
    ui->GridTabularData->setModel(
        new ReadingsTableModel(ui->GraphBP->Graph->Graph().Colors, ui->GridTabularData));

    // The tab stays in the control, only hidden, so the indices of later pages are unchanged
    // (HelpTopicOfPage counts on them).
    ui->PageControl->setTabVisible(ui->PageControl->indexOf(ui->TabSheet1), false);
    ui->sbtEdit->setVisible(false);
    ui->miThresholdCalculator->setVisible(false);
    // Each button shows its caption under its picture; a caption wider than the button widens it.
    for (QAction* action : ui->SpeedBar1->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(ui->SpeedBar1->widgetForAction(action))) {
            button->setMinimumSize(kSpeedButtonWidth, kSpeedButtonHeight);
            // The height is fixed at 62 pixels; only the width can grow past 66.
            button->setMaximumHeight(kSpeedButtonHeight);
            button->setAutoRaise(true);
        }
    }

    // Four status panels named StatusPanel0 to StatusPanel3, kept in statusPanels_ in that order.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(ui->StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        ui->StatusBar->addWidget(panel);
        statusPanels_.push_back(panel);
    }

    // Grid panels keep at least one pixel: the splitters never collapse them.
    ui->splitterBP->setCollapsible(0, false);
    ui->splitterBP->setSizes({1, 2});  // in proportion: the graph gets two thirds
    ui->splitterBP->setStretchFactor(0, 1);
    ui->splitterBP->setStretchFactor(1, 2);
    // The hourly splitter starts half and half, but later growth is shared 1:2, as in the readings
    // splitter.
    ui->splitterHourlyAvgs->setCollapsible(0, false);
    ui->splitterHourlyAvgs->setSizes({1, 1});
    ui->splitterHourlyAvgs->setStretchFactor(0, 1);
    ui->splitterHourlyAvgs->setStretchFactor(1, 2);
    ui->pnlBPGrid->setMinimumHeight(1);
    ui->pnlHourlyAvgGrid->setMinimumHeight(1);

    // The statistics page's tables grow with the page, so that a large screen shows them large.
    for (TFrameStatistics* frame :
         {ui->frameTotalStats, ui->frameAwakeStats, ui->frameAsleepStats, ui->frameWhiteCoatStats})
        frame->SetFitToFrame(true);

    // The readings view pops the menu up from its grid and graph; the hourly grid here.
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("BPGraphPopupMenu"));
    popup->addAction(ui->miToggleTag);
    popup->addAction(ui->miSetComment);
    popup->addAction(ui->miToggleGraphType);
    ModelGrid* hourly = ui->GridHourlyAvgs;
    hourly->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, hence the mapping from
    // the viewport.
    connect(hourly, &QWidget::customContextMenuRequested, this,
            Guarded([hourly, popup](QPoint pos) { popup->popup(hourly->viewport()->mapToGlobal(pos)); }));

    // Resize events of this tab reach eventFilter, which keeps the legend in place.
    ui->tabThresholds->installEventFilter(this);
    connect(ui->PageControl, &QTabWidget::currentChanged, this,
            Guarded([this](int index) { PageControlChange(index); }));
    connect(ui->pageGraphControls, &QTabWidget::currentChanged, this, Guarded([this](int) {
                if (calipers_) calipers_->GraphControlsChanged();
            }));

    // The window opens on the start picture, with the page control and status bar hidden.
    ShowStartPicture(true);
    SetGridSelectionColors();
}

void TfrmMain::PlaceGraphLegend() {
    QGroupBox* legend = ui->gbBPGraphLegend;
    // Only y changes. For example, a 500-pixel tab and a 120-pixel legend give y = 500 − 34 − 120
    // = 346.
    legend->move(legend->x(), ui->tabThresholds->height() - kLegendBottomGap - legend->height());
}

bool TfrmMain::OwnsWidget(const QObject* object) const {
    // Null and non-widget objects never count. isAncestorOf stops at window boundaries, so widgets
    // of separate dialogs are not the window's.
    if (object == nullptr || !object->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget == this || isAncestorOf(widget);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ToolTip:
            // Returning true swallows the tooltip, so no tip appears over the window's widgets
            // while hints are off.
            if (!showHint_ && OwnsWidget(watched)) return true;
            break;
        case QEvent::KeyPress: {
            // The window sees keys first: once per key, at the widget that has the focus.
            QWidget* focus = QApplication::focusWidget();
            // The application filter sees a key at each widget it propagates through. Only the
            // focus widget's copy, or the window's when nothing has focus, is handled.
            const bool target = focus != nullptr ? watched == focus : watched == this;
            if (target && OwnsWidget(watched)) {
                const auto* key = static_cast<QKeyEvent*>(event);
                bool handled = false;
                Guarded([&] {
                    // A preview given to SetKeyPreview takes the place of the readings view's. A
                    // handled key goes no further.
                    handled = keyPreview_ ? keyPreview_(key->key(), key->modifiers())
                                          : readings_->KeyPreview(key->key(), key->modifiers());
                })();
                if (handled) return true;
            }
            break;
        }
        case QEvent::Resize:
            if (watched == ui->tabThresholds) PlaceGraphLegend();
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// An empty function brings back the readings view's preview.
void TfrmMain::SetKeyPreview(std::function<bool(int, Qt::KeyboardModifiers)> preview) {
    keyPreview_ = std::move(preview);
}

void TfrmMain::Log(std::string_view line) {
    LogInfo(line);
}

bool TfrmMain::StudyOpen() const {
    // A study counts as open while the study file has a name.
    return !StudyFile().FileName().empty();
}

// The readings graph shows the split cursor while a caliper is drawn; setCursor shows it at once.
void TfrmMain::SetCaliperMode(bool on) {
    caliperMode_ = on;
    if (on)
        ui->GraphBP->Graph->setCursor(Qt::SplitHCursor);
    else
        ui->GraphBP->Graph->unsetCursor();
}

void TfrmMain::EnableStudyCommands(bool on) {
    for (QAction* item :
         {ui->miEmailDisplayed, ui->miClose, ui->miExportDisplayed, ui->miReportPreview, ui->miReportPrint,
          ui->miReportPrintPage, ui->miReportCreatePDF, ui->miViewMonitorConfig, ui->sbtPrint,
          ui->sbtPrintPreview, ui->sbtPrintPage, ui->sbtPrintPDF})
        item->setEnabled(on);
}

void TfrmMain::EnableCommands(bool on) {
    // Disabling a menu's own action greys the whole menu in the menu bar.
    for (QMenu* menu : {ui->miFile, ui->miMonitor, ui->miReport, ui->miConfig, ui->miHelp})
        menu->menuAction()->setEnabled(on);
    for (QAction* button : {ui->sbtPrint, ui->sbtPrintPreview, ui->sbtPrintPage, ui->sbtPrintPDF})
        button->setEnabled(on);
}

void TfrmMain::LoadToolbarGlyphs(TResourceDLL& library) {
    for (QAction* action : ui->SpeedBar1->actions()) LoadComponentGlyph(library, action);
    // Report buttons: a strip of two images, the first for Normal, the second for Disabled.
    for (QAction* action : {ui->sbtPrintPreview, ui->sbtPrint, ui->sbtPrintPage, ui->sbtPrintPDF}) {
        QPixmap strip;
        // When the strip cannot be loaded, the action keeps the icon it already had.
        if (!LoadBitmap(library, ToCp1252(action->property("glyphName").toString()), strip)) continue;
        // A 48-pixel strip gives two 24-pixel images; with an odd width the last column is
        // dropped.
        const int half = strip.width() / 2;
        QIcon icon;
        icon.addPixmap(strip.copy(0, 0, half, strip.height()), QIcon::Normal);
        icon.addPixmap(strip.copy(half, 0, half, strip.height()), QIcon::Disabled);
        action->setIcon(icon);
    }
}

void TfrmMain::ApplySettings() {
    monitor_->UpdateMonitorButtons();
    ui->GraphBP->Graph->Repaint();
    ui->HourlyAvgs->Graph->Repaint();
    readings_->FillCommentEditor();
    SetGridSelectionColors();
    // Turning hints off also hides a tooltip already showing.
    SetShowHint(ConfigFile().GetShowHint());
}

void TfrmMain::SetGridSelectionColors() {
    const TGraphColors& colors = ui->GraphBP->Graph->Graph().Colors;
    const QColor back = ToQColor(colors[17]);  // "Table bar back color"
    const QColor fore = ToQColor(colors[16]);  // "Table bar fore color"
    for (ModelGrid* grid : {ui->GridTabularData, ui->GridHourlyAvgs}) {
        QPalette palette = grid->palette();
        // Both groups get the table colours, so a selection looks the same when the grid loses
        // focus.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, back);
            palette.setColor(group, QPalette::HighlightedText, fore);
        }
        grid->setPalette(palette);
        // The viewport update shows the new colours at once instead of at the next repaint.
        grid->viewport()->update();
    }
}

void TfrmMain::ShowStartPicture(bool on) {
    // The start picture and the pages are always shown one without the other, which
    // StartPictureShown relies on.
    ui->PageControl->setVisible(!on);
    ui->StatusBar->setVisible(!on);
    ui->imgSplash->setVisible(on);
}

bool TfrmMain::StartPictureShown() const {
    return ui->PageControl->isHidden();
}

void TfrmMain::RepaintSplash() {
    // repaint paints immediately instead of waiting for the event loop.
    if (ui->imgSplash->isVisible()) ui->imgSplash->repaint();
}

void TfrmMain::HideTimeCursors(bool hide) {
    TTimeGraph& bp = ui->GraphBP->Graph->Graph();
    if (hide) {
        savedCursorBP_ = bp.TimeCursor();
        cursorsHidden_ = true;
        bp.SetTimeCursor(false);
        hourly_->HideTimeCursor();
    } else if (cursorsHidden_) {
        cursorsHidden_ = false;
        bp.SetTimeCursor(savedCursorBP_);
        hourly_->RestoreTimeCursor();
    }
}

void TfrmMain::PageControlChange(int index) {
    // Pages are matched by widget, not by index, so the hidden first tab does not matter here.
    // Other pages need nothing on being shown.
    QWidget* page = ui->PageControl->widget(index);
    if (page == ui->tabStatistics) {
        if (statistics_) statistics_->Show();
    } else if (page == ui->tabStudyComparison) {
        if (hourly_) hourly_->PageShown();
    } else if (page == ui->tabSummary) {
        if (summary_) summary_->ShowSummary();
    } else if (page == ui->tabGraphTable) {
        ui->GraphBP->Graph->Repaint();
    } else if (page == ui->tabCalipersStats) {
        if (calipers_) calipers_->ShowCaliperStatistics();
    }
}

namespace {

// The help topic of the visible page (-1: the page control is hidden).
std::string HelpTopicOfPage(int pageIndex) {
    // Indices count every tab, including the hidden one. Any index not listed gives an empty
    // topic, and then no help opens.
    switch (pageIndex) {
        case -1:
            return "Topics\\1._Quelvin_v3_at_a_glance\\Quelvin_Pro_v3_at_a_glance.htm";
        case 0:
            return "Topics\\4._Editing_patient_files\\Editing_patient_files.htm";
        case 1:
        case 2:
            return "Topics\\4._Editing_patient_files\\Managing_patient_and_physician_information.htm";
        case 3:
            return "Topics\\5._Reviewing_ABP_studies\\Statistics.htm";
        case 4:
            return "Topics\\4._Editing_patient_files\\Time-slice_periods.htm";
        case 5:
            return "Topics\\5._Reviewing_ABP_studies\\Hourly_averages.htm";
        case 6:
            return "Topics\\5._Reviewing_ABP_studies\\Viewing_the_Interpretative_Report_Summary.htm";
        default:
            return {};
    }
}

}  // namespace

void TfrmMain::ShowHelpForPage() {
    const int index = ui->PageControl->isHidden() ? -1 : ui->PageControl->currentIndex();
    const std::string topic = HelpTopicOfPage(index);
    // Nothing happens without a help system or without a topic.
    if (HelpSystem != nullptr && !topic.empty()) HelpSystem->ShowTopic(topic);
}

void TfrmMain::SetShowHint(bool on) {
    showHint_ = on;
    if (!on) QToolTip::hideText();
}

}  // namespace quelvin
