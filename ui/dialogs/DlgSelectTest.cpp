/*
 * Picks a test of a study for comparison and switches the study to it. ComparisonTestRows walks
 * the study's own tests, skipping those that begin at leaveOut, and a TestKeeper puts the study
 * back on its starting test. SelectComparisonTest answers 7 without a dialog when no row remains.
 * Otherwise the grid shows the rows in the configured table-bar colours, and OK or a double click
 * on a data row sets the study to that row's test and closes with 1.
 */
#include "ui/dialogs/DlgSelectTest.h"

#include "ui_DlgSelectTest.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "platform/Localizer.h"
#include "platform/SlotGuard.h"
#include "platform/canvas/Color.h"
#include "ui/widgets/ModelGrid.h"

#include <QPalette>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int kModalNo = 7;
constexpr const char* kDateFormat = "dd-mmm-yy";
constexpr const char* kHelpTopic = "Topics\\5._Reviewing_ABP_studies\\Comparing_two_studies.htm";
// One width per grid column; the loop indexes this by the grid's column count.
constexpr int kColumnWidths[] = {172, 192, 164};
// Indices into the graph colours for the selection bar's background and its text.
constexpr std::size_t kTableBarBack = 17;
constexpr std::size_t kTableBarFore = 16;

// Puts the study back on the test it was on when this was made, however the listing ends.
class TestKeeper {
public:
    // The test number is taken when the keeper is made, so it must exist before the loop switches
    // tests.
    explicit TestKeeper(TQuelvinProFile& study) : study_(study), test_(study.TestNumber()) {}
    ~TestKeeper() {
        try {
            study_.SetTestNumber(test_);
        } catch (...) {  // the number was valid when it was taken
        }
    }
    TestKeeper(const TestKeeper&) = delete;
    TestKeeper& operator=(const TestKeeper&) = delete;

private:
    TQuelvinProFile& study_;
    int32_t test_;
};

}  // namespace

std::vector<SelectTestRow> ComparisonTestRows(TQuelvinProFile& study, TDateTime leaveOut) {
    std::vector<SelectTestRow> rows;
    const TestKeeper keeper(study);
    const int32_t count = study.GetTestCount();
    // Test numbers are 1-based and count is inclusive; a count of 0 gives no rows.
    for (int32_t n = 1; n <= count; ++n) {
        study.SetTestNumber(n);
        const TDateTime begin = study.GetTestBeginDate();
        // Exact equality: every test whose begin equals leaveOut is left out, however many there
        // are.
        if (begin == leaveOut) continue;
        rows.push_back(
            {n, FormatDateTime(kDateFormat, begin), FormatDateTime(kDateFormat, study.GetTestEndDate())});
    }
    return rows;
}

TdlgSelectTest::TdlgSelectTest(TQuelvinProFile& study, const std::vector<SelectTestRow>& rows,
                               QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::dlgSelectTest>()), study_(study) {
    ui_->setupUi(this);
    ModelGrid* grid = ui_->gridSelectTest;
    // Parented to the grid, so the model is freed with it.
    auto* tests = new TestListModel(grid);
    grid->setModel(tests);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    for (int column = 0; column < grid->ColCount(); ++column)
        grid->setColumnWidth(column, kColumnWidths[column]);
    TGraphColors colors = DefaultGraphColors;
    ConfigFile().GetGraphColors(colors);
    QPalette palette = grid->palette();
    // Both groups are set, so the selection bar keeps its colours when the window loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, ToQColor(colors[kTableBarBack]));
        palette.setColor(group, QPalette::HighlightedText, ToQColor(colors[kTableBarFore]));
    }
    grid->setPalette(palette);

    tests->SetRows(rows);
    // Grid rows are model rows plus one, so row 1 is the first test listed.
    grid->SetRow(1);

    connect(ui_->btOkay, &QPushButton::clicked, this, Guarded([this](bool) { btOkayClick(); }));
    connect(ui_->btCancel, &QPushButton::clicked, this, Guarded([this](bool) { btCancelClick(); }));
    connect(ui_->btHelp, &QPushButton::clicked, this, Guarded([this](bool) { btHelpClick(); }));
    connect(grid, &ModelGrid::DblClickCell, this, Guarded([this](int, int row) {
                // Row 0 is not a data row, so a double click there does nothing.
                if (row >= 1) btOkayClick();
            }));
}

TdlgSelectTest::~TdlgSelectTest() = default;

void TdlgSelectTest::btOkayClick() {
    const ModelGrid* grid = ui_->gridSelectTest;
    const int row = grid->Row();
    if (row < 1) return;  // nothing selected: nothing to switch to
    // The test number is read from the row's role, not from the row's position, because left-out
    // tests leave gaps. For example, with tests 1 to 3 and test 2 left out, grid row 2 holds test
    // 3.
    study_.SetTestNumber(grid->model()->index(row - 1, 0).data(TestListModel::TestRole).toInt());
    done(kModalOk);
}

void TdlgSelectTest::btCancelClick() {
    done(kModalCancel);
}

void TdlgSelectTest::btHelpClick() {
    if (HelpSystem != nullptr) HelpSystem->ShowTopic(kHelpTopic);
}

void TdlgSelectTest::reject() {
    done(kModalCancel);
}

int SelectComparisonTest(TQuelvinProFile& study, TDateTime leaveOut, QWidget* parent) {
    const std::vector<SelectTestRow> rows = ComparisonTestRows(study, leaveOut);
    if (rows.empty()) return kModalNo;
    TdlgSelectTest dialog(study, rows, parent);
    // Any result other than 1 is reported as 2.
    return dialog.exec() == kModalOk ? kModalOk : kModalCancel;
}

}  // namespace quelvin
