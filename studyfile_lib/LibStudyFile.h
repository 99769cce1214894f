#pragma once
// `QuelvinProLibFile`: the study file as this library sees it. Over the core object it adds the two keys
// that only the library writes ("SourceFilename" in the header, "DownloadDate" per test) and an older-file
// reader that accepts the library's two fixed signatures. The program's build never carries these additions.

#include "core/studyfile/QuelvinFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/DateTime.h"

#include <cstdint>
#include <string>

namespace quelvin::qvp {

inline const std::string KeySourceFilename = "SourceFilename";

class QuelvinProLibFile : public TQuelvinProFile {
public:
    QuelvinProLibFile();

    // Plain, untagged text in the header; empty while closed.
    std::string GetSourceFilename();
    // Trimmed of NUL, TAB and space; nothing while closed.
    void SetSourceFilename(const std::string& name);
    // Tagged date-time of the current test; 0 when absent or closed.
    TDateTime GetDownloadDate();
    void SetDownloadDate(TDateTime value);

    // The comment of reading n as a reader with a 2047-byte value buffer sees it: a longer stored value loses
    // its end, so its test tag, and reads as "???" like every comment that cannot be read. The ini engine
    // itself reads values whole.
    std::string GetReadingCommentAsRead(int32_t n);

private:
    std::string TestSectionName() const;
};

}  // namespace quelvin::qvp
