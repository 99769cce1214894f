/*
 * Extends the base ini file with date-times in one fixed text format, values tagged with a
 * four-digit test number, numbered lists with a count key, and a scan of raw lines. Tagged writes
 * append "[nnnn]" through WriteTaggedString, and tagged reads pass through TagOf, which takes the
 * tag from the last six characters and compares it with Tag. List writes erase the old items and
 * then write the items and the count inside one IniBatch. List reads hold an IniSnapshot, so the
 * count and the items come from the same state of the document.
 */
#include "core/ini/NewIniFile.h"

#include "core/text/CharSet.h"
#include "core/text/DateParse.h"
#include "core/text/Format.h"
#include "core/text/SameText.h"
#include "core/text/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace quelvin {

namespace {

const ByteSet kBlanks{};  // the empty set trims NUL, TAB and space

// A negative stored count gives an empty list, and a huge one stops at MaxListCount items.
int32_t ClampCount(int32_t count) {
    return std::clamp<int32_t>(count, 0, TNewINIFile::MaxListCount);
}

// Only the last six characters count: no search for "[" and no digit check beyond the conversion.
TaggedRead TagOf(std::string_view text, int32_t tag, int32_t& stored) {
    // Example: "abc[0042]" has nine characters, so the four before the last are "0042", giving 42.
    // That is Value when Tag is 42 and OtherTest otherwise. "[42]" is shorter than six characters
    // and is Malformed.
    if (text.size() < 6) return TaggedRead::Malformed;
    if (!TryStrToInt(text.substr(text.size() - 5, 4), stored)) return TaggedRead::Malformed;
    return stored == tag ? TaggedRead::Value : TaggedRead::OtherTest;
}

}  // namespace

// "[Main]" becomes "Main"; "[]" passes and becomes empty. " [Main]" fails because nothing is
// trimmed first.
bool IsSectionHeader(std::string& line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    line = line.substr(1, line.size() - 2);
    return true;
}

TNewINIFile::TNewINIFile(std::string fileName) : TIniFile(std::move(fileName)) {}

TNewINIFile::TNewINIFile(std::string fileName, std::shared_ptr<IniDocument> document)
    : TIniFile(std::move(fileName), std::move(document)) {}

TDateTime TNewINIFile::ReadDateTime(const std::string& section, const std::string& ident,
                                    TDateTime defaultValue) {
    // A missing key and an empty value both arrive here as "", so both give the default.
    const std::string text = ReadString(section, ident, "");
    if (text.empty()) return defaultValue;
    return StrToDateTimeFmt(IniDateTimeFormat, text);
}

void TNewINIFile::WriteDateTime(const std::string& section, const std::string& ident, TDateTime value) {
    // The trim applies to the formatted text, not to the value read back.
    WriteString(section, ident, TrimCharSet(DateTimeToIniText(value), kBlanks));
}

void TNewINIFile::CheckTag() {
    // A fifth digit would not fit the four that readers take as the tag.
    if (Tag < 0 || Tag > MaxTag)
        Document().Refuse(EIniFileException(Format("Tag %d out of range for %s", {Tag, FileName()})));
}

void TNewINIFile::WriteTaggedString(const std::string& section, const std::string& ident,
                                    const std::string& value) {
    CheckTag();
    // Example: value "abc" with Tag 42 stores "abc[0042]". The trim covers the whole text, so
    // leading blanks of the value go, but trailing ones stay in front of the bracket.
    WriteString(section, ident, TrimCharSet(Format("%s[%4.4d]", {value, Tag}), kBlanks));
}

std::string TNewINIFile::ReadTaggedString(const std::string& section, const std::string& ident,
                                          const std::string& defaultValue) {
    std::string text;
    // The default is compared with the raw stored text before any tag check, so a stored text
    // equal to the default is returned untagged and unchecked.
    if (!ReadValue(section, ident, text) || text == defaultValue) return defaultValue;
    int32_t stored = 0;
    switch (TagOf(text, Tag, stored)) {
        case TaggedRead::Value:
            break;
        case TaggedRead::OtherTest:
            throw ETagError(Format("%s %s %d %d", {section, ident, stored, Tag}));
        default:
            // The exceptions of the conversion report a malformed tag. Short text gets the same
            // message StrToInt would give.
            if (text.size() < 6) throw EConvertError("'" + text + "' is not a valid integer value");
            StrToInt(std::string_view(text).substr(text.size() - 5, 4));  // raises what the tag is not
            break;
    }
    // Drops "[nnnn]", leaving the value as it was written.
    text.resize(text.size() - 6);
    return text;
}

TaggedRead TNewINIFile::TryReadTaggedString(std::string_view section, std::string_view ident,
                                            std::string& text) {
    // An empty value counts as absent, so the caller never has to look at a tag of "".
    if (!ReadValue(section, ident, text) || text.empty()) {
        text.clear();
        return TaggedRead::Empty;
    }
    int32_t stored = 0;
    const TaggedRead read = TagOf(text, Tag, stored);
    if (read == TaggedRead::Value)
        text.resize(text.size() - 6);
    else
        text.clear();
    return read;
}

// Stores the decimal text, so 7 with Tag 3 becomes "7[0003]".
void TNewINIFile::WriteTaggedInteger(const std::string& section, const std::string& ident, int32_t value) {
    WriteTaggedString(section, ident, std::to_string(value));
}

int32_t TNewINIFile::ReadTaggedInteger(const std::string& section, const std::string& ident,
                                       int32_t defaultValue) {
    // The common case without a copy of the value or an exception; anything else as ReadTaggedString and
    // StrToInt answer it (a value that is the default's text, or one that raises).
    const std::string fallback = std::to_string(defaultValue);
    std::string text;
    // Example: default 7 and stored "7" returns 7 with no tag check, just as ReadTaggedString
    // would.
    if (!ReadValue(section, ident, text) || text == fallback) return defaultValue;
    int32_t stored = 0;
    int32_t value = 0;
    // Fast path: a matching tag and a numeric body return at once. Any other case repeats the read
    // through ReadTaggedString so that it raises the same errors.
    if (TagOf(text, Tag, stored) == TaggedRead::Value &&
        TryStrToInt(std::string_view(text).substr(0, text.size() - 6), value))
        return value;
    return StrToInt(ReadTaggedString(section, ident, fallback));
}

void TNewINIFile::WriteTaggedDateTime(const std::string& section, const std::string& ident, TDateTime value) {
    WriteTaggedString(section, ident, DateTimeToIniText(value));
}

TDateTime TNewINIFile::ReadTaggedDateTime(const std::string& section, const std::string& ident,
                                          TDateTime defaultValue) {
    const std::string text = ReadTaggedString(section, ident, "");
    if (text.empty()) return defaultValue;
    return StrToDateTimeFmt(IniDateTimeFormat, text);
}

void TNewINIFile::CheckListSize(const std::string& section, const std::string& name, std::size_t size) {
    // Readers stop at MaxListCount items, so a longer list could not be read back whole.
    if (size > static_cast<std::size_t>(MaxListCount))
        Document().Refuse(EIniFileException(Format("List too long: %s %s", {section, name})));
}

void TNewINIFile::WriteList(const std::string& section, const std::string& name,
                            const std::vector<std::string>& list) {
    // The size is checked before the batch opens, so a refused list leaves the stored one
    // untouched.
    CheckListSize(section, name, list.size());
    IniBatch batch(*this);
    // Erasing first removes items left over from a longer previous list. Example: 5 stored items
    // and 3 new ones, so keys 4 and 5 are deleted.
    EraseList(section, name);
    for (std::size_t i = 0; i < list.size(); ++i)
        WriteString(section, name + std::to_string(i + 1), TrimCharSet(list[i], kBlanks));
    // The count is written after the items inside the same batch.
    WriteInteger(section, name + " Count", static_cast<int32_t>(list.size()));
}

void TNewINIFile::ReadList(const std::string& section, const std::string& name,
                           std::vector<std::string>& list) {
    list.clear();
    const IniSnapshot look(*this);  // one version of the count and its items
    const int32_t count = ClampCount(ReadInteger(section, name + " Count", 0));
    // Missing items read as "", so the result always has exactly `count` entries.
    for (int32_t i = 1; i <= count; ++i) list.push_back(ReadString(section, name + std::to_string(i), ""));
}

void TNewINIFile::WriteTaggedList(const std::string& section, const std::string& name,
                                  const std::vector<std::string>& list) {
    // Checked before erasing, so a bad Tag changes nothing.
    CheckTag();
    CheckListSize(section, name, list.size());
    IniBatch batch(*this);
    EraseTaggedList(section, name);
    for (std::size_t i = 0; i < list.size(); ++i)
        WriteTaggedString(section, name + std::to_string(i + 1), list[i]);
    WriteTaggedInteger(section, name + " Count", static_cast<int32_t>(list.size()));
}

void TNewINIFile::ReadTaggedList(const std::string& section, const std::string& name,
                                 std::vector<std::string>& list) {
    list.clear();
    const IniSnapshot look(*this);  // one version of the count and its items
    // The count is itself tagged, so another test's list raises ETagError here before any item is
    // read.
    const int32_t count = ClampCount(ReadTaggedInteger(section, name + " Count", 0));
    for (int32_t i = 1; i <= count; ++i)
        list.push_back(ReadTaggedString(section, name + std::to_string(i), ""));
}

void TNewINIFile::EraseList(const std::string& section, const std::string& name) {
    // The floor of 100 also clears items when the count key is missing or unreadable as a number.
    DeleteListItems(section, name, std::max<int64_t>(ReadInteger(section, name + " Count", 0), 100));
}

void TNewINIFile::EraseTaggedList(const std::string& section, const std::string& name) {
    // Reading the tagged count raises for another test's list, so that list is not erased.
    DeleteListItems(section, name, std::max<int64_t>(ReadTaggedInteger(section, name + " Count", 0), 100));
}

// Walks the keys the section has instead of counting up to a stored count that may be huge; deletes exactly
// the keys name + "1" .. name + `last` (no leading zeros), compared without regard to case.
void TNewINIFile::DeleteListItems(const std::string& section, const std::string& name, int64_t last) {
    std::vector<std::string> keys;
    ReadSection(section, keys);
    const std::string prefix = AsciiLower(name);
    IniBatch batch(*this);
    for (const auto& key : keys) {
        const std::string lower = AsciiLower(key);
        // Example with name "Item": "item12" leaves the digits "12", "Item Count" leaves " count",
        // which from_chars rejects, and "Item012" is skipped because of its leading zero.
        if (lower.size() <= prefix.size() || lower.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string_view digits = std::string_view(lower).substr(prefix.size());
        // The length check runs first, so front() never sees an empty view. Ten digits at most
        // always fit in int64_t.
        if (digits.size() > 10 || digits.front() == '0') continue;
        int64_t number = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (ec != std::errc() || end != digits.data() + digits.size()) continue;
        // Only keys in 1..last are deleted. Keys are read from the section beforehand, so deleting
        // during the loop does not disturb it.
        if (number >= 1 && number <= last) DeleteKey(section, key);
    }
}

void TNewINIFile::DeleteKey(const std::string& section, const std::string& ident) {
    try {
        TIniFile::DeleteKey(section, ident);
    } catch (const EIniFileException& e) {
        // A system error code is turned into its text, and the exception's detail is used when
        // there is none.
        const std::string reason = e.Errno != 0 ? std::strerror(e.Errno) : e.Detail;
        throw Exception(
            Format("Could not write file: %s\r\nError code %d\r\n%s", {FileName(), e.Errno, reason}));
    }
}

int TNewINIFile::ReadSectionNames(std::vector<std::string>& list, const LineFilter& filter) {
    list.clear();
    std::vector<std::string> lines;
    try {
        // The lines are taken whole before filtering, so a read error yields an empty list rather
        // than a partial one.
        lines = RawLines();
    } catch (const EIniFileException&) {
        return 0;
    }
    for (auto& line : lines)
        if (filter(line)) list.push_back(std::move(line));
    return static_cast<int>(list.size());
}

}  // namespace quelvin
