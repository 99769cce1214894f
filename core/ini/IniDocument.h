#pragma once
// The parsed content of one ini file, shared by every ini object on that file in the process: the file's
// lines kept verbatim, an index per section over its keys, batching of writes and the commit to disk.

#include "core/fs/Paths.h"
#include "core/ini/AtomicFile.h"
#include "core/ini/CommitLock.h"
#include "core/text/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelvin {

// The longest value the engine writes: what readers of these files take back whole.
inline constexpr std::size_t kMaxIniValueLength = 2047;

// Whether `line` is a section line as the engine reads it: "[" after blanks, the name (trimmed into `name`)
// running to the first "]" or the line's end.
bool ParseIniSectionLine(std::string_view line, std::string& name);

// Whether `line` is a key line as the engine reads it: not blank, no ";" comment, an "=" in it, a key (the
// trimmed text before the "=") that is not empty. `value` is the trimmed text after it, one pair of enclosing
// quotes off. Both are views into `line`.
bool ParseIniKeyLine(std::string_view line, std::string_view& key, std::string_view& value);

// What a value computed from the file's own text is made from (the study file's CRC): fed the file's lines
// in order, each without its line end, and asked for the value at the end.
class IniLineDigest {
public:
    virtual ~IniLineDigest() = default;
    virtual void Feed(std::string_view line) = 0;
    virtual std::string Finish() = 0;
};

// An ini file that cannot be read or written, or a write the engine refuses. `Errno` is the C library's error
// number when a system call failed (0 otherwise); `Detail` says which step failed, for the log.
class EIniFileException : public Exception {
public:
    explicit EIniFileException(const std::string& message, int errorNumber = 0, std::string detail = {})
        : Exception(message), Errno(errorNumber), Detail(std::move(detail)) {}
    int Errno;
    std::string Detail;
};

// Across processes, a write on its own holds the file's CommitLock from its re-read of the file to its
// rename, and an outermost batch from its start to its end, so that no other writer's commit falls in
// between. A section's first two lookups go over its lines, later ones through its hash index. Every public
// operation takes the document's own mutex, so single calls from several threads are safe; a batch, however,
// belongs to the document and not to a thread, so writes from another thread while a batch is open join that
// batch. So does a read snapshot: while one is open, every lookup on the document, from any thread, reads the
// version the snapshot took, which keeps that version whole for the snapshot's owner.
// `shownName` is the file name as the calling object knows it; messages use it.
class IniDocument {
public:
    struct Counters {
        uint64_t Commits = 0;       // files written
        uint64_t BytesWritten = 0;  // bytes of those files
        uint64_t Parses = 0;        // file contents read and parsed
        uint64_t Lookups = 0;       // values looked up by key
        uint64_t FileLooks = 0;     // system calls that asked whether another program changed the file
    };

    // The document of `path` (resolved to its canonical form), shared while any holder keeps it.
    static std::shared_ptr<IniDocument> Open(const std::string& path);
    // A document over bytes that never were a file (a fuzz input, a test's table of contents): parsed as a
    // file's content is, and never looked for on disk: no path resolution, no stat, no read, no lock. Not
    // shared with any other document, not even one of the same name. Writes are refused (EIniFileException
    // "Unable to write to <name>"), as the bytes have no file to go to. `name` is what messages name.
    static std::shared_ptr<IniDocument> OverBytes(std::string name, std::string bytes);
    // Whether the document is one of OverBytes.
    bool InMemory() const { return inMemory_; }

    static Counters ProcessCounters();
    static void ResetProcessCounters();
    Counters DocumentCounters() const;
    void ResetDocumentCounters();

    const std::string& CanonicalPath() const { return path_; }

    // Reads re-parse the file first when another program changed it, unless a batch or a read snapshot is
    // open (a file that could not be read is tried again all the same).
    std::optional<std::string> Read(const std::string& shownName, std::string_view section,
                                    std::string_view key);
    // Read into `value`, whose storage is reused; whether the key is there (`value` is left as it was when
    // not). Looks up without a copy of the names: what a walk over every reading of a study repeats.
    bool ReadInto(const std::string& shownName, std::string_view section, std::string_view key,
                  std::string& value);
    std::vector<std::string> SectionNames(const std::string& shownName);
    std::vector<std::string> KeyNames(const std::string& shownName, std::string_view section);
    // Calls `visit` with each key name KeyNames lists, in the same order, without copying them, under the
    // document's lock: `visit` must not use the document.
    void ForEachKeyName(const std::string& shownName, std::string_view section,
                        const std::function<void(std::string_view)>& visit);
    std::vector<std::pair<std::string, std::string>> SectionValues(const std::string& shownName,
                                                                   std::string_view section);
    bool HasSection(const std::string& shownName, std::string_view section);
    std::vector<std::string> RawLines(const std::string& shownName);
    // Calls `visit` with each line as RawLines lists it, without copying them, under the document's lock:
    // `visit` must not use the document.
    void ForEachLine(const std::string& shownName, const std::function<void(std::string_view)>& visit);

    // Writes commit at once unless a batch is open. Refused names and values raise EIniFileException and
    // discard an open batch.
    void Write(const std::string& shownName, std::string_view section, std::string_view key,
               std::string_view value);
    void DeleteKey(const std::string& shownName, std::string_view section, std::string_view key);
    void EraseSection(const std::string& shownName, std::string_view section);
    // Writes to `key` in `section` the value `digest` makes of the file's lines as they stand now, every
    // line fed to it, that key's own line too, so the digest must leave out that line's value. Inside a
    // batch the lines are fed while the batch's commit builds the file's text, one pass over them instead of
    // two, and the value goes into that text; any other use of the document before then computes and writes
    // it first, so the value is always the one of the lines as they stood at this call. The key must hold a
    // value already (a placeholder of the value's length saves a second pass), and the value must be one
    // Write accepts. Refused as Write is (a document over bytes, a discarded batch).
    void WriteDigest(const std::string& shownName, std::string_view section, std::string_view key,
                     std::unique_ptr<IniLineDigest> digest);
    // Commits a change left pending (none outside a batch); inside a batch the batch's end commits.
    void Flush(const std::string& shownName);

    // Nestable. The outermost end commits when `normal`; an abnormal end at any depth discards every change
    // of the batch at once, and the rest of that batch then refuses writes.
    void BeginBatch(const std::string& shownName);
    void EndBatch(const std::string& shownName, bool normal);
    // Nestable, with each other and with batches. The outermost start looks at the file once (re-parsing it
    // when another program changed it) and lookups until the outermost end make no system call, so that an
    // operation reads one version of the file, at the cost of one look. A write still starts from the file as
    // it stands (another program's save is never lost), and the lookups after it read what it committed.
    // A file that cannot be read opens the snapshot all the same: each lookup then raises as it would
    // without one.
    void BeginSnapshot(const std::string& shownName);
    void EndSnapshot() noexcept;

    // The bytes of the file as last read or committed, which the document matches: none while the document
    // holds changes not yet committed or could not be read. Looks at nothing on disk.
    std::shared_ptr<const std::string> CommittedBytes() const;
    // Re-parses the file when it is another version than the one the document last read or committed (one
    // `stat`), also inside a snapshot, never inside a batch; whether it did. A file that cannot be examined
    // is read again.
    bool ReloadIfChanged(const std::string& shownName);

    // Throws `error` after discarding an open batch; for refusals decided by the ini objects.
    [[noreturn]] void Refuse(const EIniFileException& error);

    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;
    ~IniDocument();

private:
    // The lines are views: a parsed line into the bytes it was parsed from (`parsed_`, one buffer for the
    // whole file), a line the engine wrote into its own `written`. Lines, sections and the indexes' entries
    // come from the document's pool (`pool_`, through `nodes_`), so a parse makes a few large allocations
    // instead of several per line: those were most of opening a study.
    struct Line {
        std::string_view text;  // verbatim, without its line end
        std::string_view key;  // trimmed key of a key line inside a section (part of `text`), empty otherwise
        std::string written;   // the text of a line the engine wrote; empty for a parsed line
    };
    using LineList = std::pmr::list<Line>;
    // The lines of one key in a section, in file order. Nearly every key has one, held without an allocation
    // of its own: a vector per key was a quarter of parsing a study.
    class KeyLines {
    public:
        bool empty() const { return !first_; }
        LineList::iterator front() const { return *first_; }
        void push_back(LineList::iterator line) {
            if (first_)
                more_.push_back(line);
            else
                first_ = line;
        }
        template <class Visit>
        void ForEach(Visit&& visit) const {
            if (first_) visit(*first_);
            for (const auto line : more_) visit(line);
        }

    private:
        std::optional<LineList::iterator> first_;
        std::vector<LineList::iterator> more_;
    };
    // Names are looked up in any case without a lower-cased copy of the name asked for (ASCII case).
    struct NoCaseHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept;
    };
    struct NoCaseEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    // Keyed by a view of the name in the first line (or section header) that holds it: an entry goes before
    // that line does, and a rewrite of the line re-keys it.
    template <class T>
    using NoCaseMap = std::pmr::unordered_map<std::string_view, T, NoCaseHash, NoCaseEqual>;
    struct Section {
        explicit Section(std::pmr::memory_resource* pool)
            : body(pool), keys(0, NoCaseHash{}, NoCaseEqual{}, pool) {}
        std::string_view header;  // verbatim
        std::string_view name;    // trimmed, part of `header`
        std::string written;      // the header of a section the engine wrote
        LineList body;
        NoCaseMap<KeyLines> keys;  // key, any case -> lines in order; made at the section's first use of it
        bool indexed = false;      // whether `keys` holds every key line of `body`
        int scans = 0;             // lookups answered by going over `body` while not indexed
    };
    using SectionList = std::pmr::list<Section>;

    IniDocument(std::string canonicalPath, bool inMemory);

    void ParseLocked(std::shared_ptr<const std::string> bytes);
    std::size_t TextSizeLocked() const;
    template <class Visit>
    void ForEachLineLocked(Visit&& visit) const;
    std::string SerializeLocked() const;
    std::string SerializeWithDigestLocked();
    void CheckWriteLocked(std::string_view section, std::string_view key, std::string_view value);
    Section& SectionForWriteLocked(std::string_view sectionName);
    bool WriteValueLocked(Section& section, std::string_view keyName, std::string_view value);
    void ResolveDigestLocked();
    void LoadLocked(const std::string& shownName);
    void EnsureLoadedLocked(const std::string& shownName);
    void RefreshLocked(const std::string& shownName, bool evenInSnapshot = false);
    void CheckWritableLocked(const std::string& shownName);
    std::unique_ptr<CommitLock> LockForWriteLocked(const std::string& shownName);
    void ChangedLocked(const std::string& shownName);
    void CommitLocked(const std::string& shownName);
    void RestoreLocked();
    [[noreturn]] void RefuseLocked(const EIniFileException& error);
    Section* FindSectionLocked(std::string_view section);
    static void IndexLine(Section& section, LineList::iterator line);
    static void EnsureIndexed(Section& section);
    static const Line* FindKeyLine(Section& section, std::string_view key);

    const std::string path_;
    const bool inMemory_;
    mutable std::mutex mutex_;
    // Before every container that allocates from it. Not thread-safe on its own: used under `mutex_`.
    std::pmr::unsynchronized_pool_resource pool_;
    // Where lines, sections and index entries come from: `pool_`, or the heap node by node in the builds
    // with AddressSanitizer (the fuzz build aside), where a pool's freed blocks would hide a use of a line or
    // section after it went (core/ini/DECISIONS.md).
    std::pmr::memory_resource* const nodes_;
    std::shared_ptr<const std::string> parsed_;            // the bytes the parsed lines are views into
    std::pmr::vector<std::string_view> preamble_{nodes_};  // lines before the first section
    SectionList sections_{nodes_};
    NoCaseMap<std::vector<SectionList::iterator>> sectionIndex_{0, NoCaseHash{}, NoCaseEqual{}, nodes_};
    bool loaded_ = false;
    FileIdentity identity_;                              // of the file as last read or committed
    std::shared_ptr<const std::string> committedBytes_;  // what the document matches when nothing is pending
    bool pending_ = false;
    int batchDepth_ = 0;
    int snapshotDepth_ = 0;
    bool batchDiscarded_ = false;
    std::unique_ptr<CommitLock> batchLock_;  // held from the outermost batch's start to its end
    // A value WriteDigest left for the batch's commit to compute.
    struct PendingDigest {
        std::string section;
        std::string key;
        std::unique_ptr<IniLineDigest> digest;
    };
    std::optional<PendingDigest> digest_;
    Counters counters_;
};

}  // namespace quelvin
