#pragma once
// Where the settings dialog hands the colours it saved: the main window's two time graphs (the readings graph
// `GraphBP` and the hourly averages `HourlyAvgs`). The main window passes one in; without one only the file
// changes.

#include "core/settings/ConfigRecords.h"

namespace quelvin {

class TfrmMain;

class GraphColorsHost {
public:
    virtual ~GraphColorsHost() = default;
    // Both graphs take the colours; nothing is painted yet.
    virtual void CopyGraphColors(const TGraphColors& colors) = 0;
    virtual void RepaintGraphs() = 0;
};

// The main window's graphs.
class MainWindowGraphColors : public GraphColorsHost {
public:
    explicit MainWindowGraphColors(TfrmMain& window) : window_(window) {}
    void CopyGraphColors(const TGraphColors& colors) override;
    void RepaintGraphs() override;

private:
    TfrmMain& window_;
};

}  // namespace quelvin
