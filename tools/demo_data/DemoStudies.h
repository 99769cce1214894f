#pragma once
// The demo's study files: what each holds, written through the core's study-file operations onto an open,
// empty study object. Every value comes from a fixed seed, so each file is the same byte for byte on every
// run.

#include "core/studyfile/QuelvinProFile.h"

#include <functional>
#include <string>
#include <vector>

namespace demodata {

struct DemoStudy {
    std::string FileName;  // without folder, with the study-file extension
    std::string What;      // one line for the tool's report
    // Writes the whole file onto `file`, open on a file that does not exist yet, inside one batch.
    std::function<void(quelvin::TQuelvinProFile& file)> Write;
};

// In the order the tool writes them.
const std::vector<DemoStudy>& DemoStudies();

}  // namespace demodata
