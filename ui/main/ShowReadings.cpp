// The readings grid of the shown test, and the one rewrite showing it may make: a reading stored as valid
// or excluded without a systolic or diastolic value becomes "no blood pressure" in the file.
#include "ui/MainWindow.h"

#include "clinic/study/StudyAccess.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/Localizer.h"
#include "ui/models/ReadingsTableModel.h"
#include "ui/widgets/ModelGrid.h"

#include <QScopeGuard>

namespace quelvin {

void TfrmMain::ShowReadings() {
    TQuelvinProFile& study = StudyFile();
    ModelGrid* grid = GridTabularData();
    ReadingsTableModel& readings = ReadingsModel();

    grid->setUpdatesEnabled(false);
    const auto updates = qScopeGuard([grid] { grid->setUpdatesEnabled(true); });
    readings.Prepare(study);
    commentColumn_ = readings.CommentColumn();
    grid->setProperty("tag", readings.OlderModel() ? 1 : 2);
    if (ResourceObject != nullptr) LocalizeStringGrid(*ResourceObject, grid);
    if (Entries().ReloadCommentChoices) Entries().ReloadCommentChoices(*this);

    const std::vector<int32_t> noPressure = readings.Fill(study);  // readings to store as status 2
    if (readings.rowCount() > 0) {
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
