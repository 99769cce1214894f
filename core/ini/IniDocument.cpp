#include "core/ini/IniDocument.h"

#include "core/text/Immortal.h"
#include "core/text/Lines.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace quelvin {

namespace {

std::atomic<uint64_t> gCommits{0};
std::atomic<uint64_t> gBytesWritten{0};
std::atomic<uint64_t> gParses{0};
std::atomic<uint64_t> gLookups{0};
std::atomic<uint64_t> gFileLooks{0};

// Never destroyed (Immortal): program-wide objects that hold documents let go of them during exit, in an
// order that static destruction does not fix, and each goes through the registry when it does.
struct IniDocumentRegistry;

std::mutex& RegistryMutex() {
    return Immortal<IniDocumentRegistry, std::mutex>();
}

std::map<std::string, std::weak_ptr<IniDocument>>& Registry() {
    return Immortal<IniDocumentRegistry, std::map<std::string, std::weak_ptr<IniDocument>>>();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool IsBlankLine(std::string_view line) {
    return Trim(line).empty();
}

// A key line inside a section holds "=" and is no ";" comment; the key is the trimmed text before the "=".
std::string_view KeyOfLine(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') return {};
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    return Trim(line.substr(0, eq));
}

// ParseIniSectionLine with the name as a view into `line`.
bool SectionNameOf(std::string_view line, std::string_view& name) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') return false;
    std::string_view inner = t.substr(1);
    const auto close = inner.find(']');
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    name = Trim(inner);
    return true;
}

std::string_view ValueOfLine(std::string_view line) {
    std::string_view value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

bool HasAny(std::string_view text, std::string_view chars) {
    return text.find_first_of(chars) != text.npos;
}

const std::string_view kLineBreaksAndNul("\r\n\0", 3);

// Whether `item` is the first entry the index holds for `name` (a name given twice is listed once).
template <class Index, class Item>
bool IsFirstOf(const Index& index, std::string_view name, const Item& item) {
    const auto found = index.find(name);
    return found != index.end() && !found->second.empty() && found->second.front() == item;
}

}  // namespace

bool ParseIniSectionLine(std::string_view line, std::string& name) {
    std::string_view view;
    if (!SectionNameOf(line, view)) return false;
    name = std::string(view);
    return true;
}

bool ParseIniKeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    key = KeyOfLine(line);
    if (key.empty()) return false;
    value = ValueOfLine(line);
    return true;
}

std::shared_ptr<IniDocument> IniDocument::Open(const std::string& path) {
    const std::string canonical = CanonicalPathOf(path);
    std::lock_guard lock(RegistryMutex());
    auto& slot = Registry()[canonical];
    if (auto existing = slot.lock()) return existing;
    std::shared_ptr<IniDocument> document(new IniDocument(canonical, false));
    slot = document;
    return document;
}

std::shared_ptr<IniDocument> IniDocument::OverBytes(std::string name, std::string bytes) {
    std::shared_ptr<IniDocument> document(new IniDocument(std::move(name), true));
    std::lock_guard lock(document->mutex_);
    document->committedBytes_ = std::make_shared<const std::string>(std::move(bytes));
    document->ParseLocked(document->committedBytes_);
    document->loaded_ = true;
    ++document->counters_.Parses;
    ++gParses;
    return document;
}

namespace {

// Whether a document's nodes come from its pool. AddressSanitizer sees a use of a freed node only when the
// node went back to the heap: the sanitizer builds take the heap, except the fuzz build, whose target only
// parses and reads (its writes are refused) and runs for speed.
#if defined(__SANITIZE_ADDRESS__)
#define QUELVIN_INI_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELVIN_INI_ASAN 1
#endif
#endif
#if !defined(QUELVIN_INI_NODE_POOL)
#if defined(QUELVIN_INI_ASAN) && !defined(QUELVIN_FUZZ_BUILD)
#define QUELVIN_INI_NODE_POOL 0
#else
#define QUELVIN_INI_NODE_POOL 1
#endif
#endif

std::pmr::memory_resource* NodeResource(std::pmr::memory_resource& pool) {
    return QUELVIN_INI_NODE_POOL ? &pool : std::pmr::new_delete_resource();
}

}  // namespace

IniDocument::IniDocument(std::string canonicalPath, bool inMemory)
    : path_(std::move(canonicalPath)), inMemory_(inMemory), nodes_(NodeResource(pool_)) {}

IniDocument::~IniDocument() {
    if (inMemory_) return;  // never in the registry
    std::lock_guard lock(RegistryMutex());
    auto& registry = Registry();
    const auto it = registry.find(path_);
    // A new document for the same path may already have taken the slot.
    if (it != registry.end() && it->second.expired()) registry.erase(it);
}

IniDocument::Counters IniDocument::ProcessCounters() {
    return Counters{gCommits.load(), gBytesWritten.load(), gParses.load(), gLookups.load(),
                    gFileLooks.load()};
}

void IniDocument::ResetProcessCounters() {
    gCommits = 0;
    gBytesWritten = 0;
    gParses = 0;
    gLookups = 0;
    gFileLooks = 0;
}

IniDocument::Counters IniDocument::DocumentCounters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

void IniDocument::ResetDocumentCounters() {
    std::lock_guard lock(mutex_);
    counters_ = Counters{};
}

namespace {

// Eight bytes of a name with their ASCII capitals lowered (other bytes as they are), without a comparison per
// byte: every lookup hashes and compares names, and a loop over bytes cost most of a lookup, more so in the
// fuzz build, which traces each comparison.
uint64_t LowerAscii8(uint64_t bytes) {
    constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full, kHigh = 0x8080808080808080ull,
                       kOnes = 0x0101010101010101ull;
    const uint64_t low7 = bytes & kLow7;
    const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;    // bit 7 of each byte: low7 >= 'A'
    const uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;  // bit 7 of each byte: low7 > 'Z'
    const uint64_t capitals = atLeastA & ~aboveZ & ~bytes & kHigh;
    return bytes | (capitals >> 2);  // 0x80 >> 2 is the 0x20 between a capital and its small letter
}

// Bytes [at, at + 8) of `text`, zeros past its end.
uint64_t Word(std::string_view text, std::size_t at) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
    return word;
}

}  // namespace

std::size_t IniDocument::NoCaseHash::operator()(std::string_view text) const noexcept {
    uint64_t h = 14695981039346656037ull ^ text.size();
    for (std::size_t at = 0; at < text.size(); at += 8) {
        h = (h ^ LowerAscii8(Word(text, at))) * 1099511628211ull;
        h ^= h >> 29;
    }
    return static_cast<std::size_t>(h ^ (h >> 32));
}

bool IniDocument::NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    // SameTextNoCase, eight bytes at a time.
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); at += 8)
        if (LowerAscii8(Word(a, at)) != LowerAscii8(Word(b, at))) return false;
    return true;
}

// --- parsing and writing out ---------------------------------------------------------------------------

void IniDocument::IndexLine(Section& section, LineList::iterator line) {
    if (!line->key.empty()) section.keys.try_emplace(line->key).first->second.push_back(line);
}

// A section's keys are indexed when first needed, into an index made large enough at once (grown line by
// line, its rehashing was a good part of parsing a study). A parse indexes nothing: indexing every key of
// a study was most of opening it, and an open followed by a save looks up one key in most sections.
void IniDocument::EnsureIndexed(Section& section) {
    if (section.indexed) return;
    section.keys.reserve(section.body.size());
    for (auto line = section.body.begin(); line != section.body.end(); ++line) IndexLine(section, line);
    section.indexed = true;
}

// The first line of `key` in `section`: the first few lookups in a section not yet indexed go over its
// lines, which costs less than indexing them for one or two lookups; the next one indexes it.
const IniDocument::Line* IniDocument::FindKeyLine(Section& section, std::string_view key) {
    constexpr int kScansBeforeIndex = 2;
    if (!section.indexed && section.scans < kScansBeforeIndex) {
        ++section.scans;
        for (const Line& line : section.body)
            if (!line.key.empty() && NoCaseEqual{}(line.key, key)) return &line;
        return nullptr;
    }
    EnsureIndexed(section);
    const auto it = section.keys.find(key);
    if (it == section.keys.end() || it->second.empty()) return nullptr;
    return &*it->second.front();
}

void IniDocument::ParseLocked(std::shared_ptr<const std::string> bytes) {
    // The old lines go before the bytes they are views into.
    sectionIndex_.clear();
    sections_.clear();
    preamble_.clear();
    parsed_ = std::move(bytes);
    const std::string_view text = parsed_ ? std::string_view(*parsed_) : std::string_view();
    Section* current = nullptr;
    for (const std::string_view line : Lines(text)) {
        std::string_view name;
        if (SectionNameOf(line, name)) {
            Section& section = sections_.emplace_back(nodes_);
            section.header = line;
            section.name = name;
            sectionIndex_.try_emplace(name).first->second.push_back(std::prev(sections_.end()));
            current = &section;
        } else if (current == nullptr) {
            preamble_.push_back(line);
        } else {
            Line& added = current->body.emplace_back();
            added.text = line;
            added.key = KeyOfLine(line);
        }
    }
}

// Calls `visit(text, line)` for every line in file order; `line` is the body line's entry, none for the
// lines before the first section and the section headers.
template <class Visit>
void IniDocument::ForEachLineLocked(Visit&& visit) const {
    for (const auto& line : preamble_) visit(line, static_cast<const Line*>(nullptr));
    for (const auto& section : sections_) {
        visit(section.header, static_cast<const Line*>(nullptr));
        for (const auto& line : section.body) visit(line.text, &line);
    }
}

namespace {

// Copies `text` and a CR LF to `out`; where the copy ends.
char* PutLine(char* out, std::string_view text) {
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    out += text.size();
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

}  // namespace

std::size_t IniDocument::TextSizeLocked() const {
    std::size_t size = 0;
    ForEachLineLocked([&size](std::string_view text, const Line*) { size += text.size() + 2; });
    return size;
}

// The file's text, sized once and filled by copies rather than appends: building it was most of a commit
// after the write itself.
std::string IniDocument::SerializeLocked() const {
    std::string bytes(TextSizeLocked(), '\0');
    char* out = bytes.data();
    ForEachLineLocked([&out](std::string_view text, const Line*) { out = PutLine(out, text); });
    return bytes;
}

// The text with the pending digest's value in it: the digest is fed each line as it is copied, and its value
// goes into the copy of its key's line when the line keeps its length (a second pass over the lines only
// when it does not). The document's line takes the value as Write gives it.
std::string IniDocument::SerializeWithDigestLocked() {
    Section* s = FindSectionLocked(digest_->section);
    const Line* target = nullptr;
    if (s != nullptr) {
        EnsureIndexed(*s);
        const auto found = s->keys.find(Trim(digest_->key));
        if (found != s->keys.end() && !found->second.empty()) target = &*found->second.front();
    }
    if (target == nullptr) {  // a key without a line yet: computed on a pass of its own, then written
        ResolveDigestLocked();
        return SerializeLocked();
    }
    const PendingDigest pending = std::move(*digest_);
    digest_.reset();
    std::string bytes(TextSizeLocked(), '\0');
    char* out = bytes.data();
    std::size_t targetAt = 0;
    ForEachLineLocked([&](std::string_view text, const Line* line) {
        if (line == target) targetAt = static_cast<std::size_t>(out - bytes.data());
        pending.digest->Feed(text);
        out = PutLine(out, text);
    });
    const std::size_t before = target->text.size();
    const std::string value = pending.digest->Finish();
    CheckWriteLocked(pending.section, pending.key, value);
    if (WriteValueLocked(*s, Trim(pending.key), value)) {
        if (target->text.size() == before)
            std::memcpy(bytes.data() + targetAt, target->text.data(), before);
        else
            bytes = SerializeLocked();
    }
    return bytes;
}

void IniDocument::LoadLocked(const std::string& shownName) {
    std::string bytes;
    FileIdentity identity;
    try {
        ReadWholeFile(path_, bytes, &identity);
    } catch (const EFileReadError& e) {
        // Never taken as empty: the next commit would replace a file that merely could not be read.
        loaded_ = false;
        throw EIniFileException("Unable to read " + shownName, e.Errno,
                                e.Message() + ": " + std::strerror(e.Errno));
    }
    committedBytes_ = std::make_shared<const std::string>(std::move(bytes));
    ParseLocked(committedBytes_);
    identity_ = identity;
    loaded_ = true;
    pending_ = false;
    ++counters_.Parses;
    ++gParses;
}

void IniDocument::EnsureLoadedLocked(const std::string& shownName) {
    if (!loaded_) LoadLocked(shownName);
}

void IniDocument::RefreshLocked(const std::string& shownName, bool evenInSnapshot) {
    if (batchDepth_ > 0 || inMemory_) return;  // pending writes of the batch must not be lost; no file
    if (!loaded_) {
        LoadLocked(shownName);
        return;
    }
    if (snapshotDepth_ > 0 && !evenInSnapshot) return;  // the snapshot looked when it opened
    FileIdentity now;
    ++counters_.FileLooks;
    ++gFileLooks;
    if (!StatFileIdentity(path_, now) || !(now == identity_)) LoadLocked(shownName);
}

void IniDocument::RestoreLocked() {
    digest_.reset();
    ParseLocked(committedBytes_);
    pending_ = false;
}

void IniDocument::RefuseLocked(const EIniFileException& error) {
    if (batchDepth_ > 0 && !batchDiscarded_) {
        RestoreLocked();
        batchDiscarded_ = true;
    }
    throw error;
}

void IniDocument::Refuse(const EIniFileException& error) {
    std::lock_guard lock(mutex_);
    RefuseLocked(error);
}

void IniDocument::CheckWritableLocked(const std::string& shownName) {
    if (batchDiscarded_)
        throw EIniFileException("Unable to write to " + shownName, 0,
                                "an earlier failure discarded the enclosing batch of writes");
    if (!loaded_ || batchDepth_ > 0) {
        EnsureLoadedLocked(shownName);
        return;
    }
    // A write on its own starts from what another program may just have saved, so that its change is kept.
    // A file that has gone keeps the document: the write puts the file back, or says why it cannot.
    FileIdentity now;
    ++counters_.FileLooks;
    ++gFileLooks;
    if (StatFileIdentity(path_, now) && !(now == FileIdentity{}) && !(now == identity_))
        LoadLocked(shownName);
}

void IniDocument::CommitLocked(const std::string& shownName) {
    std::shared_ptr<std::string> bytes;
    try {
        bytes = std::make_shared<std::string>(digest_ ? SerializeWithDigestLocked() : SerializeLocked());
    } catch (...) {
        // A digest's value refused or its own failure (or no memory for the text): the change is dropped,
        // as a failed write drops it, so that no later commit takes it out.
        RestoreLocked();
        throw;
    }
    FileIdentity identity;
    try {
        WriteFileAtomically(path_, *bytes, &identity);
    } catch (const EFileWriteError& e) {
        // Document and file agree again: the change is gone from both.
        RestoreLocked();
        throw EIniFileException("Unable to write to " + shownName, e.Errno, e.Message());
    }
    const std::size_t size = bytes->size();
    committedBytes_ = std::move(bytes);
    identity_ = identity;
    pending_ = false;
    ++counters_.Commits;
    counters_.BytesWritten += size;
    ++gCommits;
    gBytesWritten += size;
}

namespace {

// The file's commit lock. A wait that passes its deadline fails like any write that cannot be done, before
// anything has changed.
std::unique_ptr<CommitLock> TakeCommitLock(const std::string& path, const std::string& shownName) {
    try {
        return std::make_unique<CommitLock>(path);
    } catch (const ECommitLockTimeout& e) {
        throw EIniFileException("Unable to write to " + shownName, e.Errno, e.Message());
    }
}

}  // namespace

std::unique_ptr<CommitLock> IniDocument::LockForWriteLocked(const std::string& shownName) {
    if (inMemory_)
        RefuseLocked(EIniFileException("Unable to write to " + shownName, 0, "the document has no file"));
    if (batchDepth_ > 0) return nullptr;  // a batch holds its own from its start
    return TakeCommitLock(path_, shownName);
}

void IniDocument::ChangedLocked(const std::string& shownName) {
    pending_ = true;
    if (batchDepth_ == 0) CommitLocked(shownName);
}

IniDocument::Section* IniDocument::FindSectionLocked(std::string_view section) {
    const auto it = sectionIndex_.find(Trim(section));
    if (it == sectionIndex_.end() || it->second.empty()) return nullptr;
    return &*it->second.front();
}

// --- reading -------------------------------------------------------------------------------------------

std::optional<std::string> IniDocument::Read(const std::string& shownName, std::string_view section,
                                             std::string_view key) {
    std::string value;
    if (!ReadInto(shownName, section, key, value)) return std::nullopt;
    return value;
}

bool IniDocument::ReadInto(const std::string& shownName, std::string_view section, std::string_view key,
                           std::string& value) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    RefreshLocked(shownName);
    ++counters_.Lookups;
    ++gLookups;
    Section* s = FindSectionLocked(section);
    if (s == nullptr) return false;
    const Line* line = FindKeyLine(*s, Trim(key));
    if (line == nullptr) return false;
    value.assign(ValueOfLine(line->text));
    return true;
}

std::vector<std::string> IniDocument::SectionNames(const std::string& shownName) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    RefreshLocked(shownName);
    std::vector<std::string> names;
    for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (IsFirstOf(sectionIndex_, it->name, it)) names.emplace_back(it->name);
    return names;
}

std::vector<std::string> IniDocument::KeyNames(const std::string& shownName, std::string_view section) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    RefreshLocked(shownName);
    std::vector<std::string> names;
    Section* s = FindSectionLocked(section);
    if (s == nullptr) return names;
    EnsureIndexed(*s);
    for (auto it = s->body.begin(); it != s->body.end(); ++it)
        if (!it->key.empty() && IsFirstOf(s->keys, it->key, it)) names.emplace_back(it->key);
    return names;
}

void IniDocument::ForEachKeyName(const std::string& shownName, std::string_view section,
                                 const std::function<void(std::string_view)>& visit) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    RefreshLocked(shownName);
    Section* s = FindSectionLocked(section);
    if (s == nullptr) return;
    EnsureIndexed(*s);
    for (auto it = s->body.begin(); it != s->body.end(); ++it)
        if (!it->key.empty() && IsFirstOf(s->keys, it->key, it)) visit(it->key);
}

std::vector<std::pair<std::string, std::string>> IniDocument::SectionValues(const std::string& shownName,
                                                                            std::string_view section) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    RefreshLocked(shownName);
    std::vector<std::pair<std::string, std::string>> values;
    Section* s = FindSectionLocked(section);
    if (s == nullptr) return values;
    EnsureIndexed(*s);
    for (auto it = s->body.begin(); it != s->body.end(); ++it)
        if (!it->key.empty() && IsFirstOf(s->keys, it->key, it))
            values.emplace_back(it->key, ValueOfLine(it->text));
    return values;
}

bool IniDocument::HasSection(const std::string& shownName, std::string_view section) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    RefreshLocked(shownName);
    return FindSectionLocked(section) != nullptr;
}

std::vector<std::string> IniDocument::RawLines(const std::string& shownName) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    RefreshLocked(shownName);
    std::vector<std::string> lines(preamble_.begin(), preamble_.end());
    for (const auto& section : sections_) {
        lines.emplace_back(section.header);
        for (const auto& line : section.body) lines.emplace_back(line.text);
    }
    return lines;
}

void IniDocument::ForEachLine(const std::string& shownName,
                              const std::function<void(std::string_view)>& visit) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    RefreshLocked(shownName);
    for (const auto& line : preamble_) visit(line);
    for (const auto& section : sections_) {
        visit(section.header);
        for (const auto& line : section.body) visit(line.text);
    }
}

// --- writing -------------------------------------------------------------------------------------------

void IniDocument::CheckWriteLocked(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view sectionName = Trim(section);
    const std::string_view keyName = Trim(key);
    // Each refused text would add lines to the file or could never be read back as written.
    if (HasAny(sectionName, kLineBreaksAndNul) || HasAny(sectionName, "]"))
        RefuseLocked(EIniFileException("Invalid section name: " + std::string(section)));
    if (keyName.empty() || HasAny(keyName, kLineBreaksAndNul) || HasAny(keyName, "=") ||
        keyName.front() == '[' || keyName.front() == ';')
        RefuseLocked(EIniFileException("Invalid key name: " + std::string(section) + " " + std::string(key)));
    if (value.size() > kMaxIniValueLength)
        RefuseLocked(EIniFileException("Value too long: " + std::string(section) + " " + std::string(key)));
    if (HasAny(value, kLineBreaksAndNul))
        RefuseLocked(EIniFileException("Invalid value: " + std::string(section) + " " + std::string(key)));
}

IniDocument::Section& IniDocument::SectionForWriteLocked(std::string_view sectionName) {
    if (Section* s = FindSectionLocked(sectionName)) return *s;
    Section& added = sections_.emplace_back(nodes_);
    added.written = "[" + std::string(sectionName) + "]";
    added.header = added.written;
    added.name = added.header.substr(1, sectionName.size());
    added.indexed = true;  // no lines yet
    sectionIndex_.try_emplace(added.name).first->second.push_back(std::prev(sections_.end()));
    return added;
}

// Whether the section changed: a key that reads back `value` already stays as it is.
bool IniDocument::WriteValueLocked(Section& section, std::string_view keyName, std::string_view value) {
    Section* const s = &section;
    EnsureIndexed(*s);
    const auto found = s->keys.find(keyName);
    if (found != s->keys.end() && !found->second.empty()) {
        Line& line = *found->second.front();
        if (ValueOfLine(line.text) == value) return false;  // same value read back: nothing to commit
        // The entry's name is a view of the line's text: out of the index while the text changes.
        auto entry = s->keys.extract(found);
        const std::size_t keySize = line.key.size();
        std::string text = std::string(line.key) + "=" + std::string(value);
        line.written = std::move(text);
        line.text = line.written;
        line.key = line.text.substr(0, keySize);
        entry.key() = line.key;
        s->keys.insert(std::move(entry));
    } else {
        // After the section's last non-blank line, so blank lines before the next section stay there.
        auto at = s->body.end();
        while (at != s->body.begin() && IsBlankLine(std::prev(at)->text)) --at;
        const auto inserted = s->body.emplace(at);
        inserted->written = std::string(keyName) + "=" + std::string(value);
        inserted->text = inserted->written;
        inserted->key = inserted->text.substr(0, keyName.size());
        IndexLine(*s, inserted);
    }
    return true;
}

void IniDocument::Write(const std::string& shownName, std::string_view section, std::string_view key,
                        std::string_view value) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    CheckWriteLocked(section, key, value);
    const std::unique_ptr<CommitLock> commitLock = LockForWriteLocked(shownName);
    CheckWritableLocked(shownName);
    if (WriteValueLocked(SectionForWriteLocked(Trim(section)), Trim(key), value)) ChangedLocked(shownName);
}

void IniDocument::WriteDigest(const std::string& shownName, std::string_view section, std::string_view key,
                              std::unique_ptr<IniLineDigest> digest) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    CheckWriteLocked(section, key, "");
    const std::unique_ptr<CommitLock> commitLock = LockForWriteLocked(shownName);
    CheckWritableLocked(shownName);
    digest_ = PendingDigest{std::string(section), std::string(key), std::move(digest)};
    if (batchDepth_ > 0) return;  // the batch's commit computes it
    ResolveDigestLocked();
    if (pending_) CommitLocked(shownName);
}

// Computes and writes a pending digest's value from the lines as they stand, on its own pass over them.
void IniDocument::ResolveDigestLocked() {
    if (!digest_) return;
    const PendingDigest pending = std::move(*digest_);
    digest_.reset();
    ForEachLineLocked([&pending](std::string_view text, const Line*) { pending.digest->Feed(text); });
    const std::string value = pending.digest->Finish();
    CheckWriteLocked(pending.section, pending.key, value);
    if (WriteValueLocked(SectionForWriteLocked(Trim(pending.section)), Trim(pending.key), value))
        pending_ = true;
}

void IniDocument::DeleteKey(const std::string& shownName, std::string_view section, std::string_view key) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    const std::unique_ptr<CommitLock> commitLock = LockForWriteLocked(shownName);
    CheckWritableLocked(shownName);
    Section* s = FindSectionLocked(section);
    if (s == nullptr) return;
    EnsureIndexed(*s);
    const auto found = s->keys.find(Trim(key));
    if (found == s->keys.end()) return;
    // Every line of a duplicated key goes, so that the key reads as missing afterwards; the entry first, as
    // its name is a view into the first of them.
    const KeyLines lines = std::move(found->second);
    s->keys.erase(found);
    lines.ForEach([s](LineList::iterator line) { s->body.erase(line); });
    ChangedLocked(shownName);
}

void IniDocument::EraseSection(const std::string& shownName, std::string_view section) {
    std::lock_guard lock(mutex_);
    ResolveDigestLocked();
    const std::unique_ptr<CommitLock> commitLock = LockForWriteLocked(shownName);
    CheckWritableLocked(shownName);
    const auto found = sectionIndex_.find(Trim(section));
    if (found == sectionIndex_.end()) return;
    // The entry first: its name is a view into the first of the sections.
    const std::vector<SectionList::iterator> erased = std::move(found->second);
    sectionIndex_.erase(found);
    for (const auto it : erased) sections_.erase(it);
    ChangedLocked(shownName);
}

void IniDocument::Flush(const std::string& shownName) {
    std::lock_guard lock(mutex_);
    if (batchDepth_ == 0 && pending_) {
        const std::unique_ptr<CommitLock> commitLock = TakeCommitLock(path_, shownName);
        CommitLocked(shownName);
    }
}

// --- batches -------------------------------------------------------------------------------------------

void IniDocument::BeginBatch(const std::string& shownName) {
    std::lock_guard lock(mutex_);
    if (batchDepth_ == 0 && !inMemory_) {
        std::unique_ptr<CommitLock> commitLock = TakeCommitLock(path_, shownName);
        // Under the lock the file is as the batch will find it: a snapshot's older version would lose
        // another program's save at the batch's commit.
        RefreshLocked(shownName, true);
        batchDiscarded_ = false;
        batchLock_ = std::move(commitLock);
    }
    ++batchDepth_;
}

void IniDocument::EndBatch(const std::string& shownName, bool normal) {
    std::lock_guard lock(mutex_);
    if (!normal && !batchDiscarded_) {
        RestoreLocked();
        batchDiscarded_ = true;
    }
    if (--batchDepth_ > 0) return;
    const std::unique_ptr<CommitLock> commitLock = std::move(batchLock_);  // let go when the batch is done
    if (batchDiscarded_) {
        batchDiscarded_ = false;
        return;
    }
    if (digest_ && !pending_) ResolveDigestLocked();  // its value may be all there is to commit
    if (pending_) CommitLocked(shownName);
}

// --- read snapshots --------------------------------------------------------------------------------------

void IniDocument::BeginSnapshot(const std::string& shownName) {
    std::lock_guard lock(mutex_);
    if (snapshotDepth_ == 0) {
        try {
            RefreshLocked(shownName, true);
        } catch (const EIniFileException&) {
            // Left unloaded: every lookup inside tries to read the file again and raises as it always has.
        }
    }
    ++snapshotDepth_;
}

void IniDocument::EndSnapshot() noexcept {
    std::lock_guard lock(mutex_);
    if (snapshotDepth_ > 0) --snapshotDepth_;
}

std::shared_ptr<const std::string> IniDocument::CommittedBytes() const {
    std::lock_guard lock(mutex_);
    if (!loaded_ || pending_) return nullptr;
    return committedBytes_;
}

bool IniDocument::ReloadIfChanged(const std::string& shownName) {
    std::lock_guard lock(mutex_);
    if (batchDepth_ > 0) return false;
    const uint64_t parses = counters_.Parses;
    RefreshLocked(shownName, true);
    return counters_.Parses != parses;
}

}  // namespace quelvin
