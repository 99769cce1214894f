/*
 * TIniFile turns typed reads and writes into text and forwards them, under its own file name, to
 * the shared IniDocument of that file. IniBatch and IniSnapshot are scoped holders: each opens a
 * batch or snapshot on the document when made and closes it when destroyed, so nesting follows the
 * C++ scopes.
 */
#include "core/ini/IniFile.h"

#include "core/text/DateParse.h"
#include "core/text/SysUtils.h"

#include <exception>

namespace quelvin {

TIniFile::TIniFile(std::string fileName)
    : fileName_(std::move(fileName)), document_(IniDocument::Open(fileName_)) {}

TIniFile::TIniFile(std::string fileName, std::shared_ptr<IniDocument> document)
    : fileName_(std::move(fileName)), document_(std::move(document)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) {
    std::string value;
    // ReadInto leaves `value` untouched when the key is absent, so only its result tells a missing
    // key from an empty value.
    if (!document_->ReadInto(fileName_, section, ident, value)) return defaultValue;
    return value;
}

bool TIniFile::ReadValue(std::string_view section, std::string_view ident, std::string& value) {
    return document_->ReadInto(fileName_, section, ident, value);
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    document_->Write(fileName_, section, ident, value);
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident, int32_t defaultValue) {
    std::string text;
    // The result is ignored: a missing key leaves `text` empty, which is not an integer, so the
    // default comes back.
    ReadValue(section, ident, text);
    // Only the prefix changes, so "0x1F" is read as "$1F". A bare "0x" has size 2 and is left
    // alone.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.replace(0, 2, "$");
    return StrToIntDef(text, defaultValue);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) {
    // The default goes in as 1 or 0, so an absent or unreadable value gives it back. Any nonzero
    // integer, such as 2 or -1, reads as true.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

TDateTime TIniFile::ReadDateTime(const std::string& section, const std::string& ident,
                                 TDateTime defaultValue) {
    const std::string text = ReadString(section, ident, "");
    TDateTime value = 0;
    // Empty text gives the default without a parse attempt.
    if (text.empty() || !TryStrToDateTimeFmt(IniDateTimeFormat, text, value)) return defaultValue;
    return value;
}

void TIniFile::WriteDateTime(const std::string& section, const std::string& ident, TDateTime value) {
    WriteString(section, ident, DateTimeToIniText(value));
}

void TIniFile::ReadSection(const std::string& section, std::vector<std::string>& keys) {
    keys = document_->KeyNames(fileName_, section);
}

void TIniFile::ReadSections(std::vector<std::string>& sections) {
    sections = document_->SectionNames(fileName_);
}

void TIniFile::ReadSectionValues(const std::string& section, std::vector<std::string>& values) {
    values.clear();
    for (const auto& [key, value] : document_->SectionValues(fileName_, section))
        values.push_back(key + "=" + value);
}

bool TIniFile::SectionExists(const std::string& section) {
    return document_->HasSection(fileName_, section);
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) {
    std::string value;
    // The value is thrown away; only the key's presence counts.
    return document_->ReadInto(fileName_, section, ident, value);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    document_->DeleteKey(fileName_, section, ident);
}

void TIniFile::EraseSection(const std::string& section) {
    document_->EraseSection(fileName_, section);
}

void TIniFile::UpdateFile() {
    document_->Flush(fileName_);
}

std::vector<std::string> TIniFile::RawLines() {
    return document_->RawLines(fileName_);
}

IniBatch::IniBatch(TIniFile& file)
    : document_(file.document_), fileName_(file.fileName_), uncaught_(std::uncaught_exceptions()) {
    document_->BeginBatch(fileName_);
}

IniBatch::~IniBatch() noexcept(false) {
    // The end is normal only if no new exception is unwinding. Marked noexcept(false) because
    // EndBatch raises when the outermost commit fails.
    document_->EndBatch(fileName_, std::uncaught_exceptions() == uncaught_);
}

IniSnapshot::IniSnapshot(TIniFile& file) : document_(file.document_) {
    document_->BeginSnapshot(file.fileName_);
}

IniSnapshot::~IniSnapshot() {
    // A default-made or moved-from snapshot holds no document and ends nothing.
    if (document_) document_->EndSnapshot();
}

IniSnapshot& IniSnapshot::operator=(IniSnapshot&& other) noexcept {
    if (this != &other) {
        // The held snapshot ends first, so the document's snapshot depth stays balanced. The
        // moved-from `other` is left empty, so its destructor ends nothing.
        if (document_) document_->EndSnapshot();
        document_ = std::move(other.document_);
    }
    return *this;
}

}  // namespace quelvin
