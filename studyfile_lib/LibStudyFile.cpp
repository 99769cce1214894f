/*
 * Adds to the study file the library's own header and test values: the source filename, the
 * download date and reading comments as stored. Each accessor does nothing, or returns an empty or
 * zero value, when no file is open.
 */
#include "studyfile_lib/LibStudyFile.h"

#include "core/studyfile/StudyFileFormat.h"
#include "core/text/CharSet.h"
#include "core/text/SysUtils.h"

namespace quelvin::qvp {

using namespace studyfile;

QuelvinProLibFile::QuelvinProLibFile() {
    // The reader of older files accepts the library's own signatures.
    OldFileReader().Signatures = TQuelvinFile::LibrarySignatures();
}

std::string QuelvinProLibFile::TestSectionName() const {
    return TestSectionPrefix + std::to_string(TestNumber());
}

std::string QuelvinProLibFile::GetSourceFilename() {
    if (!IsOpen()) return {};
    return GetIniFile()->ReadString(HeaderSection, KeySourceFilename, "");
}

void QuelvinProLibFile::SetSourceFilename(const std::string& name) {
    if (!IsOpen()) return;
    GetIniFile()->WriteString(HeaderSection, KeySourceFilename, TrimCharSet(name, ByteSet{}));
}

TDateTime QuelvinProLibFile::GetDownloadDate() {
    if (!IsOpen()) return 0;
    // Stored as a tagged date in the current test's section; 0 when absent.
    return GetIniFile()->ReadTaggedDateTime(TestSectionName(), KeyDownloadDate, 0);
}

void QuelvinProLibFile::SetDownloadDate(TDateTime value) {
    if (!IsOpen()) return;
    GetIniFile()->WriteTaggedDateTime(TestSectionName(), KeyDownloadDate, value);
}

std::string QuelvinProLibFile::GetReadingCommentAsRead(int32_t n) {
    if (!IsOpen()) return {};
    std::string text;
    try {
        text = GetIniFile()->ReadString(TestSectionName(), "C" + std::to_string(n), "");
    } catch (const std::exception&) {
        return "???";
    }
    if (text.size() <= kMaxIniValueLength) return GetReadingComment(n);
    // The cut text is checked as a tagged value: its last six characters must end in this test's tag.
    text.resize(kMaxIniValueLength);
    int32_t tag = 0;
    if (!TryStrToInt(std::string_view(text).substr(text.size() - 5, 4), tag) || tag != GetIniFile()->Tag)
        return "???";
    text.resize(text.size() - 6);
    return text;
}

}  // namespace quelvin::qvp
