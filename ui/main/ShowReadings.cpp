// The readings grid of the shown test, and the one rewrite showing it may make: a reading stored as valid
// or excluded without a systolic or diastolic value becomes "no blood pressure" in the file.
#include "ui/MainWindow.h"

#include "clinic/study/StudyAccess.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"
#include "ui/review/ReadingsViewRules.h"
#include "ui/widgets/StringGrid.h"

#include <QScopeGuard>

namespace quelvin {

namespace {

constexpr int kOlderModelCommentColumn = 9;
constexpr int kCommentColumn = 8;

// The grid's float format "%5.0f" for a cell that holds a number; other texts as they are.
std::string FloatCell(const std::string& text) {
    int32_t value = 0;
    if (!TryStrToInt(text, value)) return text;
    return Format("%5.0f", {static_cast<double>(value)});
}

}  // namespace

void TfrmMain::ShowReadings() {
    TQuelvinProFile& study = StudyFile();
    StringGrid* grid = GridTabularData();
    const bool olderModel = study.GetMonitorKind() == TMonitorKind::Kestrelbox;
    commentColumn_ = olderModel ? kOlderModelCommentColumn : kCommentColumn;
    const int32_t count = std::max(study.GetReadingCount(), 0);

    grid->setUpdatesEnabled(false);
    const auto updates = qScopeGuard([grid] { grid->setUpdatesEnabled(true); });
    grid->ClearCells();
    grid->SetRowCount(count + 1);
    grid->SetColCount(commentColumn_ + 1);
    grid->setProperty("tag", olderModel ? 1 : 2);
    if (ResourceObject != nullptr) LocalizeStringGrid(*ResourceObject, grid);
    if (Entries().ReloadCommentChoices) Entries().ReloadCommentChoices(*this);

    std::vector<int32_t> noPressure;  // readings to store as status 2
    const auto cell = [grid](int column, int row, const std::string& text) {
        grid->SetCell(column, row, FromCp1252(text));
    };
    for (int32_t n = 1; n <= count; ++n) {
        const TQuelvinBPStr text = study.GetReadingText(n);
        const TBPRec reading = study.ReadReading(n);
        const uint8_t status = ShownReadingStatus(reading);
        if (status != reading.Status) noPressure.push_back(n);
        const int row = static_cast<int>(n);
        cell(0, row, ReadingStatusMark(status));
        cell(1, row, text.Number);
        if (status != bpsEventMarker) {
            cell(2, row, FloatCell(text.Sys));
            cell(3, row, FloatCell(text.Dia));
            cell(4, row, FloatCell(text.HR));
        }
        cell(5, row, text.Date);
        cell(6, row, text.Time);
        cell(7, row, text.Error);
        if (olderModel) cell(8, row, text.Code);
        cell(commentColumn_, row, text.Comment);
    }
    if (count > 0) {
        grid->SetRow(1);
        grid->resizeColumnToContents(commentColumn_);
    }

    // Without the lease (or on a read-only file) the mark is shown and the file stays as it is.
    if (noPressure.empty() || !TheStudyAccess().CanWrite()) return;
    const IniBatch batch = study.Batch();  // one commit for every status and the CRC
    for (int32_t n : noPressure) study.SetReadingStatus(n, bpsNoBloodPressure);
    study.WriteFileCRC();
}

}  // namespace quelvin
