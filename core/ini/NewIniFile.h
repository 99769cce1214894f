#pragma once
// `TNewINIFile`: the ini object every study, settings and command file is read and written through. Over
// `TIniFile` it adds the fixed date-time text, values tagged with the number of the test they belong to,
// numbered lists, and a scan of the file's raw lines.

#include "core/ini/IniFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// A tagged value that carries another test's tag.
class ETagError : public Exception {
public:
    using Exception::Exception;
};

// How a tagged value read, for readers that meet damaged and absent values in their normal course and must
// not pay an exception for each (a walk over a test's readings).
enum class TaggedRead : uint8_t {
    Value,      // the text read, its tag the current test's
    Empty,      // no such key, or an empty value
    Malformed,  // too short for a tag, or a tag that is no number: ReadTaggedString raises EConvertError
    OtherTest,  // another test's tag: ReadTaggedString raises ETagError
};

// Decides whether a raw line is taken, and may change it.
using LineFilter = std::function<bool(std::string& line)>;
// Takes lines that start with "[" and end with "]" (not trimmed first) and removes the brackets.
bool IsSectionHeader(std::string& line);

class TNewINIFile : public TIniFile {
public:
    static constexpr int32_t MaxTag = 9999;  // tags have four digits
    static constexpr int32_t MaxListCount = 10000;

    explicit TNewINIFile(std::string fileName);
    // Over a document made elsewhere (IniDocument::OverBytes), as TIniFile's.
    TNewINIFile(std::string fileName, std::shared_ptr<IniDocument> document);

    // The number of the current test; tagged writes carry it and tagged reads check it.
    int32_t Tag = 0;

    // "mm/dd/yyyy hh:nn". An empty or missing value reads as the default, one that does not parse as 0.
    TDateTime ReadDateTime(const std::string& section, const std::string& ident,
                           TDateTime defaultValue) override;
    void WriteDateTime(const std::string& section, const std::string& ident, TDateTime value) override;

    // Tagged writes store the value with "[nnnn]" behind it and trim NUL, TAB and blanks off the whole text.
    // A Tag outside 0..MaxTag is refused with EIniFileException.
    void WriteTaggedString(const std::string& section, const std::string& ident, const std::string& value);
    // A text equal to the default comes back unchecked. Otherwise the four characters before the last one are
    // the tag: another test's tag raises ETagError, a text too short or not a number EConvertError.
    std::string ReadTaggedString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue);
    // ReadTaggedString with an empty default, answering instead of raising: `text` holds the value without
    // its tag for TaggedRead::Value and is empty otherwise (its storage is reused).
    TaggedRead TryReadTaggedString(std::string_view section, std::string_view ident, std::string& text);
    void WriteTaggedInteger(const std::string& section, const std::string& ident, int32_t value);
    int32_t ReadTaggedInteger(const std::string& section, const std::string& ident, int32_t defaultValue);
    void WriteTaggedDateTime(const std::string& section, const std::string& ident, TDateTime value);
    TDateTime ReadTaggedDateTime(const std::string& section, const std::string& ident,
                                 TDateTime defaultValue);

    // A list named N is the key "N Count" and the keys N1..Ncount. Writing one is a single commit; reading
    // takes at most MaxListCount items, whatever the count says.
    void WriteList(const std::string& section, const std::string& name, const std::vector<std::string>& list);
    void ReadList(const std::string& section, const std::string& name, std::vector<std::string>& list);
    void WriteTaggedList(const std::string& section, const std::string& name,
                         const std::vector<std::string>& list);
    void ReadTaggedList(const std::string& section, const std::string& name, std::vector<std::string>& list);
    // Deletes the items 1..max(stored count, 100); the count key stays.
    void EraseList(const std::string& section, const std::string& name);
    void EraseTaggedList(const std::string& section, const std::string& name);

    // Raises Exception "Could not write file: <name>\r\nError code <errno>\r\n<error text>" on failure.
    void DeleteKey(const std::string& section, const std::string& ident) override;

    // The raw lines of the file that the filter takes, as it leaves them, in file order; the count of them.
    // A file that is missing or cannot be read gives 0.
    int ReadSectionNames(std::vector<std::string>& list, const LineFilter& filter = IsSectionHeader);

private:
    void CheckTag();
    void CheckListSize(const std::string& section, const std::string& name, std::size_t size);
    void DeleteListItems(const std::string& section, const std::string& name, int64_t last);
};

}  // namespace quelvin
