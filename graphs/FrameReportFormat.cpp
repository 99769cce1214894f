/*
 * Binds the report-format page's widgets to the ReportFormatEditor model. Each control signal goes
 * through a handler that forwards the change to the model. The Show functions fill the controls
 * from the model's views while showing_ is set, so the connections guarded by it ignore what those
 * fills signal. The list's in-place editor is the one way to name a format. Its text is taken when
 * the editor closes, and also before a save, before adding defaults and before a new format while
 * the editor is still open. FillNameList rebuilds the list and then shows the selected format.
 */
#include "graphs/FrameReportFormat.h"

#include "core/runtime/ResourceDLL.h"
#include "platform/EntryNameEdit.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"

#include "ui_FrameReportFormat.h"

#include <QLineEdit>
#include <QListWidgetItem>
#include <QTableWidgetItem>

namespace quelvin {

namespace {

// ShowFormat indexes the view's Titles up to this count.
constexpr int kTitleRows = 5;

}  // namespace

TFrameReportFormat::TFrameReportFormat(TConfigFile& config, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FrameReportFormat>()), model_(config) {
    ui_->setupUi(this);
    // Localised only when a language library is loaded.
    if (ResourceObject != nullptr) LocalizeFrame(*ResourceObject, this);

    auto* names = ui_->lbReportNames;
    auto* nameEditor = new EntryNameDelegate(names);
    names->setItemDelegate(nameEditor);
    // Row changes during a fill are skipped. FillNameList calls lbReportNamesSelChange itself once
    // the list is complete.
    connect(names, &QListWidget::currentRowChanged, this, [this] {
        if (!showing_) lbReportNamesSelChange();
    });
    // After the list's own handling of the closed editor: an editor left with Escape names the format too.
    connect(nameEditor, &QAbstractItemDelegate::closeEditor, this, [this] {
        // The row is looked up by the model's EditedItem. If no such row exists, an empty text is
        // passed on.
        QListWidgetItem* item = ui_->lbReportNames->item(model_.EditedItem);
        lbReportNamesEditDone(item != nullptr ? item->text() : QString());
    });

    auto* grid = ui_->gridReportTitle;
    grid->setRowCount(kTitleRows);
    // Guarded so the grid's own refills do not write back to the model.
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!showing_) gridReportTitleCellsChanged(item->row(), item->column());
    });

    connect(ui_->btNewReport, &QPushButton::clicked, this, &TFrameReportFormat::btNewReportClick);
    connect(ui_->btDeleteReport, &QPushButton::clicked, this, &TFrameReportFormat::btDeleteReportClick);
    connect(ui_->cbReportPages, &TRadioGroup::clicked, this, [this](int item) {
        if (!showing_) cbReportPagesChange(item);
    });
    connect(ui_->rgReportGraphType, &TRadioGroup::clicked, this,
            &TFrameReportFormat::rgReportGraphTypeChange);
    connect(ui_->rgReportGraphScale, &TRadioGroup::clicked, this,
            &TFrameReportFormat::rgReportGraphScaleChange);
    connect(ui_->rgReportSummaryFields, &TRadioGroup::clicked, this,
            &TFrameReportFormat::rgReportSummaryFieldsChange);
    connect(ui_->cbSightLines, &QCheckBox::clicked, this, &TFrameReportFormat::cbSightLinesClick);
    connect(ui_->edSightLineCount, &QSpinBox::valueChanged, this, [this](int value) {
        if (!showing_) edSightLineCountChange(value);
    });
}

TFrameReportFormat::~TFrameReportFormat() {
    // The children go after the model: nothing they signal while they go may reach it.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

// --- loading and saving ----------------------------------------------------------------------------------

void TFrameReportFormat::LoadFromConfig() {
    model_.LoadFromConfig();
    ShowSightLines();
    FillNameList();
}

void TFrameReportFormat::SaveToConfig() {
    // An open editor's text is committed first, as if the editor had closed, so a half-typed name
    // reaches the save.
    if (QString typed; OpenNameEditor(typed)) lbReportNamesEditDone(typed);
    model_.SaveToConfig();
    FillNameList();
}

void TFrameReportFormat::AddDefaultFormats() {
    if (QString typed; OpenNameEditor(typed)) lbReportNamesEditDone(typed);
    model_.AddDefaultFormats();
    FillNameList();
}

bool TFrameReportFormat::OpenNameEditor(QString& text) const {
    QListWidgetItem* item = ui_->lbReportNames->item(model_.EditedItem);
    if (item == nullptr) return false;
    // Both the row and an open QLineEdit on it must exist. The editor is found as the index widget
    // of the model's edited row.
    const auto* editor = qobject_cast<QLineEdit*>(
        ui_->lbReportNames->indexWidget(ui_->lbReportNames->model()->index(model_.EditedItem, 0)));
    if (editor == nullptr) return false;
    text = editor->text();
    return true;
}

// --- the name list and the selected format ---------------------------------------------------------------

void TFrameReportFormat::FillNameList() {
    auto* names = ui_->lbReportNames;
    // showing_ spans the whole rebuild, so the row changes it causes are ignored. The selection is
    // then shown by one explicit call.
    showing_ = true;
    names->clear();
    for (const auto& entry : model_.NameList()) {
        auto* item = new QListWidgetItem(FromCp1252(entry.Text), names);
        item->setData(Qt::UserRole, entry.Index);
        // Rows are read-only. Only btNewReportClick makes the new row editable before opening its
        // editor, and the next refill locks it again.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    names->setCurrentRow(model_.SelectedItem());
    showing_ = false;
    lbReportNamesSelChange();
}

void TFrameReportFormat::ShowFormat(int p) {
    const auto view = model_.ShowFormat(p);
    // A position the model cannot show leaves the controls as they are.
    if (!view) return;
    showing_ = true;
    for (std::size_t i = 0; i < view->PageItems.size(); ++i)
        ui_->cbReportPages->setChecked(static_cast<int>(i), view->PageItems[i]);
    auto* grid = ui_->gridReportTitle;
    grid->setRowCount(kTitleRows);
    // The row count is set again and the cells are replaced by new centred items, one per title
    // line.
    grid->clearContents();
    for (int r = 0; r < kTitleRows; ++r) {
        auto* item = new QTableWidgetItem(FromCp1252(view->Titles[static_cast<std::size_t>(r)]));
        item->setTextAlignment(gridReportTitleGetAlignment(r, 0));
        grid->setItem(r, 0, item);
    }
    ui_->rgReportGraphType->setItemIndex(view->GraphType);
    ui_->rgReportGraphScale->setItemIndex(view->GraphScale);
    ui_->rgReportSummaryFields->setItemIndex(view->SummaryType);
    showing_ = false;
}

void TFrameReportFormat::ShowSightLines() {
    showing_ = true;
    ui_->cbSightLines->setChecked(model_.SightLines());
    ui_->edSightLineCount->setValue(model_.SightLineCount());
    ui_->edSightLineCount->setEnabled(model_.SightLines());
    showing_ = false;
}

// --- handlers --------------------------------------------------------------------------------------------

void TFrameReportFormat::lbReportNamesSelChange() {
    const int p = ui_->lbReportNames->currentRow();
    // -1 when the list is empty or has no selection.
    if (p < 0) return;
    model_.SelectItem(p);
    ShowFormat(p);
}

void TFrameReportFormat::lbReportNamesEditDone(const QString& text) {
    // Does nothing when the model has no edited item. Otherwise the name goes to the model in
    // Windows-1252 and the list is rebuilt.
    if (model_.EditedItem < 0) return;
    model_.NameEditedItem(ToCp1252(text));
    FillNameList();
}

void TFrameReportFormat::btNewReportClick() {
    if (QString typed; OpenNameEditor(typed)) lbReportNamesEditDone(typed);
    const int p = model_.NewFormat();
    FillNameList();
    QListWidgetItem* item = ui_->lbReportNames->item(p);
    // The row the model returns for the new format is made editable and its editor opened. Closing
    // that editor reaches lbReportNamesEditDone through the closeEditor connection.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ui_->lbReportNames->setFocus();
    ui_->lbReportNames->editItem(item);
}

void TFrameReportFormat::btDeleteReportClick() {
    // The list is refilled only when the model actually deleted a format.
    if (model_.DeleteSelectedFormat()) FillNameList();
}

void TFrameReportFormat::cbReportPagesChange(int item) {
    // The checked state is read back from the group, not taken from the signal.
    model_.SetPageItem(item, ui_->cbReportPages->isChecked(item));
}

void TFrameReportFormat::gridReportTitleCellsChanged(int row, int column) {
    QTableWidgetItem* item = ui_->gridReportTitle->item(row, column);
    // Only column 0 holds titles.
    if (item == nullptr || column != 0) return;
    model_.SetTitle(row, ToCp1252(item->text()));
    // The grid shows the title as stored: cut to 255 characters.
    if (const auto view = model_.ShowFormat(model_.SelectedItem())) {
        showing_ = true;
        item->setText(FromCp1252(view->Titles[static_cast<std::size_t>(row)]));
        showing_ = false;
    }
}

Qt::Alignment TFrameReportFormat::gridReportTitleGetAlignment(int /*row*/, int /*column*/) const {
    return Qt::AlignCenter;
}

void TFrameReportFormat::rgReportGraphTypeChange(int index) {
    model_.SetGraphType(index);
}

void TFrameReportFormat::rgReportGraphScaleChange(int index) {
    model_.SetGraphScale(index);
}

void TFrameReportFormat::rgReportSummaryFieldsChange(int index) {
    model_.SetSummaryType(index);
}

void TFrameReportFormat::cbSightLinesClick() {
    const bool checked = ui_->cbSightLines->isChecked();
    model_.SetSightLines(checked);
    // The count can be edited only while sight lines are on, the same rule ShowSightLines applies.
    ui_->edSightLineCount->setEnabled(checked);
}

void TFrameReportFormat::edSightLineCountChange(int value) {
    model_.SetSightLineCount(value);
}

}  // namespace quelvin
