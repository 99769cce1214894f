// The patient-file browser's rows without a window: a folder of real study files on disk (one of the first
// format, one held by a forked child) scanned by the folder scanner and appended to the model, then sorted by
// each column's key, and ticked as the multi pick ticks.

#include "ui/models/PatientFilesModel.h"

#include "clinic/browser/FolderScanner.h"
#include "clinic/study/StudyAccess.h"
#include "core/runtime/ResourceDLL.h"

#include "clinic/browser/BrowserStudies.h"
#include "clinic/study/StudyAccessReset.h"
#include "support/LeaseHeldElsewhere.h"
#include "support/StudyTags.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <QColor>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

using M = PatientFilesModel;

class PatientFiles : public ::testing::Test {
protected:
    // SetUp runs after the members are built, so the scanner already refers to the shared study
    // access when keys and guards are installed here. That happens before any study is written or
    // scanned.
    void SetUp() override {
        testsupport::InstallTestKeys();
        TheStudyAccess().InstallGuards();
        // Texts that the code under test looks up by number come from this table. Any number not
        // in it gets an empty string.
        SetResourceTextSource([](int n) -> std::string {
            static const std::map<int, std::string> texts = {
                {176, "*.qvp;*.enc;*.qzw"}, {178, ".qvp"}, {179, ".enc"}, {180, ".qzw"}, {183, ".imported"}};
            const auto found = texts.find(n);
            return found == texts.end() ? std::string() : found->second;
        });
        // The trailing slash lets MakeStudy join names by plain concatenation: for example, folder
        // + "a.qvp".
        folder = dir.file("patients") + "/";
        std::filesystem::create_directories(folder);
        // Files of the first format stay as they are.
        scanner.OfferUpgrade = false;
    }
    // The study access and the text source outlive the fixture, so both are put back here. Without
    // this, keys, guards and texts would stay for later tests.
    void TearDown() override {
        testsupport::ResetStudyAccess();
        SetResourceTextSource({});
    }

    // Writes a study called `name` into the patients folder with the given patient name, ID and
    // test count, and returns its full path.
    std::string MakeStudy(const std::string& name, const std::string& patient, const std::string& id,
                          int tests = 1) {
        return browsertest::MakeStudy(folder + name, patient, id, tests);
    }
    std::vector<FolderRow> Scan() { return scanner.Scan(folder); }
    // Column `column` of every row, top to bottom.
    static std::vector<QString> Column(const M& model, int column) {
        std::vector<QString> texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.push_back(model.index(row, column).data().toString());
        return texts;
    }
    // A cell with no check box gives an invalid variant, whose toInt() is 0, which is
    // Qt::Unchecked. So where a missing box matters, the tests check isValid() directly instead.
    static Qt::CheckState Tick(const M& model, int row) {
        return static_cast<Qt::CheckState>(model.index(row, M::ColCheck).data(Qt::CheckStateRole).toInt());
    }

    testsupport::TempDir dir;
    std::string folder;
    // Built when the fixture is constructed, before SetUp, over the same study access that SetUp
    // and TearDown change.
    FolderScanner scanner{TheStudyAccess()};
};

// Three files of different kinds: an ordinary study with 3 tests, a file written by hand in the
// first format, and a study whose lease another process holds.
TEST_F(PatientFiles, RowsOfAFolderShowEachFileAsTheScanFoundIt) {
    const std::string a = MakeStudy("a.qvp", "Ann", "ID-Ann", 3);
    const std::string tag = testsupport::Tag(1);
    // With OfferUpgrade off, this first-format file is left as is, and its File cell gains " *"
    // ("f.qvp *").
    const std::string f = dir.write("patients/f.qvp",
                                    "[QUELVIN PRO]\r\nSignature=Format 1\r\n[PATIENT DATA]\r\nName=Fay\r\n"
                                    "ID=F1\r\n[TEST 1]\r\nCount=1" +
                                        tag + "\r\n1=007850465D0A1E060F050000000052" + tag + "\r\n");
    // The name is stored with the single byte E9, and the Name column must show it as "é".
    const std::string held = MakeStudy("held.qvp", "H\xE9l", "ID-Hal");
    // The lease is held for the lifetime of otherProgram. If it could not be taken, the grey-row
    // checks below would mean nothing, hence the ASSERT.
    const testsupport::LeaseHeldElsewhere otherProgram(held);
    ASSERT_TRUE(otherProgram.Held());

    M model;
    EXPECT_EQ(model.columnCount(), 6);
    const std::vector<FolderRow> rows = Scan();
    ASSERT_EQ(rows.size(), 3u);
    // As the scan's batches come: the first, then the rest after it.
    model.Append({rows[0]});
    // Two batches must give the same rows as one: each Append adds after the rows already there.
    model.Append({rows[1], rows[2]});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Column(model, M::ColName), (std::vector<QString>{"Ann", "Fay", QString::fromUtf8("H\u00e9l")}));
    EXPECT_EQ(Column(model, M::ColID), (std::vector<QString>{"ID-Ann", "F1", "ID-Hal"}));
    EXPECT_EQ(Column(model, M::ColTests), (std::vector<QString>{"3", "1", "1"}));
    EXPECT_EQ(Column(model, M::ColFile), (std::vector<QString>{"a.qvp", "f.qvp *", "held.qvp"}));
    EXPECT_EQ(Column(model, M::ColPath),
              (std::vector<QString>{QString::fromStdString(a), QString::fromStdString(f),
                                    QString::fromStdString(held)}));
    // Without ticking, the check column has an empty text in each row.
    EXPECT_EQ(Column(model, M::ColCheck), std::vector<QString>(3));
    const std::vector<std::string> paths = {a, f, held};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model.Path(row), paths[static_cast<std::size_t>(row)]);
        // Only the held file's row is grey (128, 128, 128), and that holds in every column, not
        // just the name.
        const QColor expected = row == 2 ? QColor(128, 128, 128) : QColor(Qt::black);
        for (int column = 0; column < M::ColumnCount; ++column) {
            const QModelIndex cell = model.index(row, column);
            EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), expected) << row << " " << column;
            // Every cell, whatever its column, carries the row's full path as bytes under
            // PathRole.
            EXPECT_EQ(cell.data(M::PathRole).toByteArray().toStdString(),
                      paths[static_cast<std::size_t>(row)]);
            // Without ticking, no cell is checkable or editable.
            EXPECT_EQ(cell.flags(), Qt::ItemIsEnabled | Qt::ItemIsSelectable) << row << " " << column;
            EXPECT_FALSE(cell.data(Qt::CheckStateRole).isValid());
        }
    }
    // An out-of-range row, below or above, gives an empty path rather than failing.
    EXPECT_EQ(model.Path(-1), "");
    EXPECT_EQ(model.Path(3), "");

    // The header answers the column numbers until the localiser names a column.
    EXPECT_EQ(model.headerData(M::ColTests, Qt::Horizontal, Qt::DisplayRole).toString(), "4");
    EXPECT_TRUE(model.setHeaderData(M::ColTests, Qt::Horizontal, QStringLiteral("Tests")));
    EXPECT_EQ(model.headerData(M::ColTests, Qt::Horizontal, Qt::DisplayRole).toString(), "Tests");
    // Only columns below ColumnCount accept a header name.
    EXPECT_FALSE(model.setHeaderData(M::ColumnCount, Qt::Horizontal, QStringLiteral("More")));

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    // Clear on an already empty model leaves it empty.
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

// Each sort is stable over the rows as they stand: equal keys keep their order, in either direction.
TEST_F(PatientFiles, SortsByEachColumnsKeyKeepingTiesInTheirOrder) {
    // Names and IDs differ only in case, and the test counts are 3, 12, 3, 1. This separates
    // case-insensitive text order from numeric order. Traced: Name ascending is al, Al, bob, Bob
    // (c, d, a, B). The case ties keep scan order. ID ascending is x1, X10, X2, x2, compared as
    // text, so X10 comes before X2.
    MakeStudy("a.qvp", "bob", "X2", 3);
    MakeStudy("B.qvp", "Bob", "x1", 12);
    MakeStudy("c.qvp", "al", "X10", 3);
    MakeStudy("d.qvp", "Al", "x2", 1);
    const std::vector<FolderRow> rows = Scan();

    struct Case {
        std::vector<std::pair<int, Qt::SortOrder>> sorts;
        std::vector<QString> files;
    };
    // The first case has no sort and shows the scan order: a, B, c, d. The compound cases work
    // like this. Name ascending gives c, d, a, B. Tests ascending then gives d (1), c (3), a (3),
    // B (12). Here c stays ahead of a because it was ahead after the name sort.
    const Case cases[] = {
        {{}, {"a.qvp", "B.qvp", "c.qvp", "d.qvp"}},
        {{{M::ColName, Qt::AscendingOrder}}, {"c.qvp", "d.qvp", "a.qvp", "B.qvp"}},
        {{{M::ColName, Qt::DescendingOrder}}, {"a.qvp", "B.qvp", "c.qvp", "d.qvp"}},
        {{{M::ColID, Qt::AscendingOrder}}, {"B.qvp", "c.qvp", "a.qvp", "d.qvp"}},
        {{{M::ColID, Qt::DescendingOrder}}, {"a.qvp", "d.qvp", "c.qvp", "B.qvp"}},
        // As numbers: 12 after 3.
        {{{M::ColTests, Qt::AscendingOrder}}, {"d.qvp", "a.qvp", "c.qvp", "B.qvp"}},
        {{{M::ColTests, Qt::DescendingOrder}}, {"B.qvp", "a.qvp", "c.qvp", "d.qvp"}},
        {{{M::ColFile, Qt::AscendingOrder}}, {"a.qvp", "B.qvp", "c.qvp", "d.qvp"}},
        {{{M::ColFile, Qt::DescendingOrder}}, {"d.qvp", "c.qvp", "B.qvp", "a.qvp"}},
        // The second sort keeps the first one's order among its ties.
        {{{M::ColName, Qt::AscendingOrder}, {M::ColTests, Qt::AscendingOrder}},
         {"d.qvp", "c.qvp", "a.qvp", "B.qvp"}},
        {{{M::ColFile, Qt::DescendingOrder}, {M::ColTests, Qt::DescendingOrder}},
         {"B.qvp", "c.qvp", "a.qvp", "d.qvp"}},
    };
    // Each case starts from a fresh model in scan order, so no sort carries over to the next case.
    for (const Case& c : cases) {
        M model;
        model.Append(rows);
        // Row 1 is B.qvp in scan order. The held index can only follow that row if the model moves
        // persistent indexes while it reorders, as Qt requires.
        const QPersistentModelIndex b = model.index(1, M::ColName);
        for (const auto& [column, order] : c.sorts) model.sort(column, order);
        EXPECT_EQ(Column(model, M::ColFile), c.files) << c.sorts.size();
        // A cell held across the sort follows its row.
        ASSERT_TRUE(b.isValid());
        EXPECT_EQ(model.index(b.row(), M::ColFile).data().toString(), "B.qvp");
        EXPECT_EQ(b.column(), M::ColName);
        // The row's path goes with its texts.
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(QString::fromStdString(std::filesystem::path(model.Path(row)).filename().string()),
                      model.index(row, M::ColFile).data().toString());
    }
}

// While ticking, a free file carries a check box, ticked when its path is chosen; ticking and unticking
// change the chosen list, which keeps paths of other folders and outlives the rows.
TEST_F(PatientFiles, TickingChangesTheChosenListForFreeFilesOnly) {
    const std::string a = MakeStudy("a.qvp", "Ann", "A");
    const std::string b = MakeStudy("b.qvp", "Bob", "B");
    const std::string held = MakeStudy("held.qvp", "Hal", "H");
    const testsupport::LeaseHeldElsewhere otherProgram(held);
    ASSERT_TRUE(otherProgram.Held());
    // This path is in a folder that is never scanned, and the file is never created. The chosen
    // list keeps it anyway.
    const std::string elsewhere = dir.file("other") + "/x.qvp";
    const std::vector<FolderRow> rows = Scan();
    ASSERT_EQ(rows.size(), 3u);

    M model;
    // Chosen is set before any rows exist and includes the held file.
    model.SetChosen({b, elsewhere, held});
    // Not ticking: no check boxes, whatever is chosen.
    model.Append(rows);
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(model.index(row, M::ColCheck).data(Qt::CheckStateRole).isValid());
        // Without ticking, setData on the check column is refused.
        EXPECT_FALSE(model.setData(model.index(row, M::ColCheck), Qt::Checked, Qt::CheckStateRole));
    }
    model.Clear();

    // Rows are appended again after SetTicking, because the check boxes are decided once ticking
    // is on.
    model.SetTicking(true);
    model.Append(rows);
    // Free files show " " in the check column, and the held file shows "". The held file's path is
    // chosen, yet it gets no box.
    EXPECT_EQ(Column(model, M::ColCheck), (std::vector<QString>{" ", " ", ""}));
    EXPECT_EQ(Tick(model, 0), Qt::Unchecked);
    EXPECT_EQ(Tick(model, 1), Qt::Checked);
    const QModelIndex heldCheck = model.index(2, M::ColCheck);
    EXPECT_FALSE(heldCheck.flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(heldCheck.data(Qt::CheckStateRole).isValid());
    EXPECT_TRUE(model.index(0, M::ColCheck).flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.index(0, M::ColName).flags() & Qt::ItemIsUserCheckable);

    struct Step {
        int row;
        int column;
        QVariant value;
        int role;
        bool taken;
        std::vector<std::string> chosen;
    };
    // Traced: ticking a appends it at the end. Ticking it again is accepted but adds nothing.
    // Unticking b removes only b, and the others keep their order. Unticking b again is accepted
    // with no change. The held row, the Name column and EditRole are all refused. Ticking b again
    // appends it after a.
    const Step steps[] = {
        {0, M::ColCheck, Qt::Checked, Qt::CheckStateRole, true, {b, elsewhere, held, a}},
        {0, M::ColCheck, Qt::Checked, Qt::CheckStateRole, true, {b, elsewhere, held, a}},  // no second entry
        {1, M::ColCheck, Qt::Unchecked, Qt::CheckStateRole, true, {elsewhere, held, a}},
        {1, M::ColCheck, Qt::Unchecked, Qt::CheckStateRole, true, {elsewhere, held, a}},
        {2, M::ColCheck, Qt::Unchecked, Qt::CheckStateRole, false, {elsewhere, held, a}},  // held: no box
        {1, M::ColName, Qt::Checked, Qt::CheckStateRole, false, {elsewhere, held, a}},
        {1, M::ColCheck, QStringLiteral("x"), Qt::EditRole, false, {elsewhere, held, a}},
        {1, M::ColCheck, Qt::Checked, Qt::CheckStateRole, true, {elsewhere, held, a, b}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(model.setData(model.index(step.row, step.column), step.value, step.role), step.taken);
        EXPECT_EQ(model.Chosen(), step.chosen);
    }
    EXPECT_EQ(Tick(model, 0), Qt::Checked);
    EXPECT_EQ(Tick(model, 1), Qt::Checked);

    // Another folder shown, and back: the ticks come from the chosen list.
    model.Clear();
    EXPECT_EQ(model.Chosen(), (std::vector<std::string>{elsewhere, held, a, b}));
    // With no rows, the index is invalid, and the unchanged list at the next check shows that
    // nothing was added.
    model.setData(model.index(0, M::ColCheck), Qt::Checked, Qt::CheckStateRole);  // no rows: nothing
    model.Append(rows);
    EXPECT_EQ(Tick(model, 0), Qt::Checked);
    EXPECT_EQ(Tick(model, 1), Qt::Checked);
    // Unticking a removes only a. Paths from the other folder and the held file stay chosen.
    model.setData(model.index(0, M::ColCheck), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model.Chosen(), (std::vector<std::string>{elsewhere, held, b}));
}

}  // namespace
