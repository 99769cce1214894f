#pragma once
// The main window with the program's own entries for the readings grid and graph (the dialogs they and the
// summary view open stay recorders), shown on the offscreen platform, and studies made
// by the tests through the core.
#include "MainWindowFixture.h"

#include "core/ini/IniDocument.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "ui/widgets/ModelGrid.h"

#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <QApplication>

namespace reviewtest {

class ReviewTest : public mainwintest::MainWindowTest {
protected:
    ReviewTest() { window->resize(1100, 760); }
    ~ReviewTest() override { quelvin::TheStudyAccess().Close(); }

    // A second-generation download of the readings (statuses as given), with its CRC, written by an object
    // that asks no lease.
    std::string Download(const std::string& name, const std::vector<quelvin::TBPRec>& readings) {
        const std::string path = Path(name);
        quelvin::TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        testsupport::SaveDownload(maker, path, static_cast<int>(readings.size()),
                                  [&](int i) { return readings[static_cast<size_t>(i - 1)]; });
        return path;
    }

    // Opens the study under its lease (or read-only) and shows it as the open command does.
    void Show(const std::string& path, bool readOnly = false) {
        if (readOnly)
            quelvin::TheStudyAccess().OpenReadOnly(path, 1);
        else
            ASSERT_EQ(quelvin::TheStudyAccess().OpenForEdit(path, 1),
                      quelvin::StudyAccess::OpenResult::Opened);
        window->show();
        window->ShowStudy(quelvin::StudyFile());
        window->Summary().ShowThresholdLabels();
        QApplication::processEvents();
    }

    quelvin::ModelGrid& Grid() const { return *window->GridTabularData(); }
    quelvin::TTimeGraph& Graph() const { return window->GraphBP()->Graph->Graph(); }
    std::string CellText(int column, int row) const { return quelvin::ToCp1252(Grid().Cell(column, row)); }

    static bool CrcValid(const std::string& path) {
        quelvin::TQuelvinProFile check;
        check.Open(path);
        return check.ReadStoredCRC() == check.CalcFileCRC();
    }
    static uint64_t Commits() { return quelvin::IniDocument::ProcessCounters().Commits; }
};

}  // namespace reviewtest
