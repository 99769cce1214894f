#pragma once
// `TIniFile`: typed access to one ini file through the shared document of its path, each write committed to
// disk at once; `IniBatch` groups writes into one commit; `IniSnapshot` makes the reads of one operation
// one version of the file, for one look at it.

#include "core/ini/IniDocument.h"
#include "core/text/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    // Over a document made elsewhere (IniDocument::OverBytes: bytes that never were a file), under the name
    // that messages use.
    TIniFile(std::string fileName, std::shared_ptr<IniDocument> document);
    virtual ~TIniFile() = default;
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue);
    // The value ReadString gives into `value`, its storage reused; whether the key is there (`value` is left
    // as it was when not). Makes no copy of the names.
    bool ReadValue(std::string_view section, std::string_view ident, std::string& value);
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    // "0x.." reads like "$.."; anything that is not a 32-bit integer gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t defaultValue);
    void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue);
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    // The fixed text form "mm/dd/yyyy hh:nn"; an empty or unreadable text gives the default.
    virtual TDateTime ReadDateTime(const std::string& section, const std::string& ident,
                                   TDateTime defaultValue);
    virtual void WriteDateTime(const std::string& section, const std::string& ident, TDateTime value);

    // Key names of a section and the section names, each once, in file order.
    void ReadSection(const std::string& section, std::vector<std::string>& keys);
    void ReadSections(std::vector<std::string>& sections);
    // "key=value" for each key of the section, with the value as ReadString gives it.
    void ReadSectionValues(const std::string& section, std::vector<std::string>& values);
    bool SectionExists(const std::string& section);
    bool ValueExists(const std::string& section, const std::string& ident);

    // Deleting a key or section that does not exist succeeds.
    virtual void DeleteKey(const std::string& section, const std::string& ident);
    void EraseSection(const std::string& section);
    // Writes already reach the disk one by one (or at the end of a batch); kept for callers that flush.
    void UpdateFile();

    IniDocument& Document() const { return *document_; }

protected:
    // The file's lines as they stand in the document, uncommitted writes included.
    std::vector<std::string> RawLines();

private:
    friend class IniBatch;
    friend class IniSnapshot;
    std::string fileName_;
    std::shared_ptr<IniDocument> document_;
};

// While it lives, writes to the file (through any object on it) stay in memory; the outermost batch commits
// them once when it ends normally. An exception leaving any batch discards all of them, and the rest of the
// outermost batch then refuses writes. The end of an outermost batch raises EIniFileException when the
// commit fails.
class IniBatch {
public:
    explicit IniBatch(TIniFile& file);
    ~IniBatch() noexcept(false);
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;

private:
    std::shared_ptr<IniDocument> document_;
    std::string fileName_;
    int uncaught_;
};

// While it lives, lookups in the file (through any object on it, from any thread) read the version that was
// current when the outermost snapshot opened: the file is looked at once, then, instead of before every
// lookup, so that one operation (a statistics run, a report, an export) costs one system call and never
// mixes two versions of the file. A lookup outside every snapshot looks at the file itself, so another
// program's save is seen at the next operation. Nests with batches and with other snapshots; writes inside
// still start from the file as it stands. An empty snapshot (made without a file) holds nothing.
class IniSnapshot {
public:
    IniSnapshot() = default;
    explicit IniSnapshot(TIniFile& file);
    ~IniSnapshot();
    IniSnapshot(IniSnapshot&& other) noexcept = default;
    // Ends the snapshot held before, if any, and takes over `other`'s.
    IniSnapshot& operator=(IniSnapshot&& other) noexcept;
    IniSnapshot(const IniSnapshot&) = delete;
    IniSnapshot& operator=(const IniSnapshot&) = delete;

private:
    std::shared_ptr<IniDocument> document_;  // none once moved from
};

}  // namespace quelvin
