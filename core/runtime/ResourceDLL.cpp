/*
 * Reads numbered texts and named resources out of a QrtTable that has already passed
 * CheckResourceTable, using binary search over its sorted arrays. Text lists, 16-bit number tables
 * and text layouts are parsed straight from the bytes of a data resource, between LockData and
 * UnlockData. The global ResourceObject points to the most recently constructed TResourceDLL. When
 * it is null, GetResourceString asks a function set with SetResourceTextSource instead; that
 * function is kept in a shared_ptr guarded by a mutex.
 */
#include "core/runtime/ResourceDLL.h"

#include "core/text/SameText.h"

#include <memory>
#include <mutex>

#include <algorithm>

namespace quelvin {

// Each constructor sets this, so the last object built wins. Only the destructor of the object it
// points to clears it.
TResourceDLL* ResourceObject = nullptr;

namespace {}  // namespace

TResourceDLL::TResourceDLL(const QrtTable* table, std::function<void()> unload)
    : table_(table), unload_(std::move(unload)) {
    ResourceObject = this;
}

TResourceDLL::~TResourceDLL() {
    // The test keeps the destruction of an older object from dropping a newer one that has already
    // taken its place.
    if (ResourceObject == this) ResourceObject = nullptr;
    // ResourceObject is cleared before unload_ runs, so nothing reaches this object through the
    // global while the library goes away.
    if (unload_) unload_();
}

void TResourceDLL::GetString(int number, std::string& text) const {
    text.clear();
    if (number <= 0 || number > 65535) return;
    const QrtString* first = table_->strings;
    const QrtString* last = first + table_->string_count;
    // A table with no texts has a null array and a count of 0, so such a lookup ends here with an
    // empty text.
    if (first == nullptr) return;
    const auto n = static_cast<uint32_t>(number);
    // This relies on numbers rising strictly, as the check demands. With numbers {2, 5, 9}, asking
    // for 5 finds the second entry; asking for 6 lands on 9, and the test below gives an empty
    // text.
    const QrtString* it =
        std::lower_bound(first, last, n, [](const QrtString& s, uint32_t value) { return s.number < value; });
    if (it == last || it->number != n) return;
    // A single-byte code page, so cutting at a byte never splits a character.
    const size_t size = std::min<size_t>(it->size, QRT_MAX_TEXT_BYTES);
    // A 1500-byte text is returned as its first 1023 bytes.
    text.assign(reinterpret_cast<const char*>(it->bytes), size);
}

std::string TResourceDLL::GetString(int number) const {
    std::string text;
    GetString(number, text);
    return text;
}

ResourceBytes TResourceDLL::Find(uint32_t kind, std::string_view name) const {
    // Table names are upper-case ASCII, so upper-casing the key makes the lookup ignore case. A
    // name longer than kMaxResourceName can never be in the table.
    if (name.empty() || name.size() > kMaxResourceName || table_->data == nullptr) return {};
    const std::string key = AsciiUpper(name);
    const QrtData* first = table_->data;
    const QrtData* last = first + table_->data_count;
    // The comparator is the one CheckResourceTable used to verify the order, so the binary search
    // and the stored order agree.
    const QrtData* it = std::lower_bound(first, last, key, [kind](const QrtData& d, const std::string& k) {
        return CompareResourceKeys(d.kind, d.name, kind, k.c_str()) < 0;
    });
    if (it == last || CompareResourceKeys(it->kind, it->name, kind, key.c_str()) != 0) return {};
    // The span points into the loaded library's memory and copies nothing.
    return ResourceBytes(it->bytes, it->size);
}

ResourceBytes TResourceDLL::LockData(std::string_view name) {
    // Only the latest span is kept; a second LockData replaces the first.
    locked_ = Find(QRT_KIND_DATA, name);
    return locked_;
}

void TResourceDLL::UnlockData() {
    locked_ = {};
}

void TResourceDLL::GetLines(std::vector<std::string>& lines, std::string_view name) {
    lines.clear();
    const ResourceBytes bytes = LockData(name);
    std::string line;
    // Each NUL closes a line, and a partial line is never pushed. For example, "AB\0\0C" gives
    // "AB" and "", and drops "C".
    for (unsigned char b : bytes) {
        if (b == 0) {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(b));
        }
    }
    UnlockData();
}

std::vector<std::string> TResourceDLL::GetLines(std::string_view name) {
    std::vector<std::string> lines;
    GetLines(lines, name);
    return lines;
}

void TResourceDLL::GetLine(std::string_view name, int lineNumber, std::string& text) {
    text.clear();
    if (lineNumber < 0) return;
    // The whole list is parsed again on every call.
    const std::vector<std::string> lines = GetLines(name);
    if (static_cast<size_t>(lineNumber) < lines.size()) text = lines[static_cast<size_t>(lineNumber)];
}

std::string TResourceDLL::GetLine(std::string_view name, int lineNumber) {
    std::string text;
    GetLine(name, lineNumber, text);
    return text;
}

int TResourceDLL::ReadInt16Table(std::string_view name, std::span<int16_t> destination, int /*count*/,
                                 int maximum) {
    const ResourceBytes bytes = LockData(name);
    int stored = 0;
    if (bytes.size() >= 2) {
        // Little-endian count. With bytes 03 00 followed by only 4 more bytes, stored is 3 and is
        // clamped to (6-2)/2 = 2.
        stored = bytes[0] | (bytes[1] << 8);
        // A count beyond the bytes present would read past the resource.
        stored = std::min(stored, static_cast<int>((bytes.size() - 2) / 2));
        // A maximum of 0 or below only reports the count.
        if (maximum > 0) {
            const size_t n =
                std::min({static_cast<size_t>(maximum), static_cast<size_t>(stored), destination.size()});
            // Each value is two little-endian bytes, read as signed through uint16_t; FF FF gives
            // -1.
            for (size_t i = 0; i < n; ++i)
                destination[i] =
                    static_cast<int16_t>(static_cast<uint16_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8)));
        }
    }
    UnlockData();
    return stored;
}

int TResourceDLL::ReadTextLayout(std::string_view name, std::span<TTextRec> items) {
    const ResourceBytes bytes = LockData(name);
    if (bytes.empty()) {
        UnlockData();
        return 0;
    }
    size_t pos = 0;
    size_t count = 0;
    while (count < items.size()) {
        TTextRec& item = items[count];
        // The text is cleared before the stop tests, so the record at which reading stops is left
        // with an empty text.
        item.Text.clear();
        if (pos >= bytes.size() || bytes[pos] == 0) break;
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != 0) ++end;
        if (end + 9 > bytes.size()) break;  // text without its NUL and trailer: not an item
        item.Text.assign(reinterpret_cast<const char*>(bytes.data() + pos), end - pos);
        // The trailer after the NUL holds X in bytes 0-1, Y in bytes 2-3, the style bits in byte 4
        // and the alignment in byte 6; bytes 5 and 7 are not read. For an item "Hi" at pos 0, end
        // is 2, the trailer starts at 3 and the next item starts at 11.
        const unsigned char* t = bytes.data() + end + 1;
        item.X = static_cast<int16_t>(static_cast<uint16_t>(t[0] | (t[1] << 8)));
        item.Y = static_cast<int16_t>(static_cast<uint16_t>(t[2] | (t[3] << 8)));
        item.Style = static_cast<uint8_t>(t[4] & 3);
        item.Alignment = t[6];
        pos = end + 9;
        ++count;
    }
    UnlockData();
    return static_cast<int>(count);
}

ResourceBytes TResourceDLL::BitmapBytes(std::string_view name) const {
    return Find(QRT_KIND_BITMAP, name);
}

ResourceBytes TResourceDLL::IconBytes(std::string_view name) const {
    return Find(QRT_KIND_ICON, name);
}

std::string ResourceNameOf(std::string_view componentName) {
    // "Edit_Name" gives "Edit". A name without "_" is returned whole, because find returns npos
    // and substr then takes everything.
    return std::string(componentName.substr(0, componentName.find('_')));
}

namespace {

std::mutex& SourceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const ResourceTextSource>& Source() {
    static std::shared_ptr<const ResourceTextSource> source;
    return source;
}

}  // namespace

void SetResourceTextSource(ResourceTextSource source) {
    // An empty function is stored as null, so the !source test in GetResourceString covers both
    // cases.
    auto next = source ? std::make_shared<const ResourceTextSource>(std::move(source)) : nullptr;
    std::lock_guard lock(SourceMutex());
    Source() = std::move(next);
}

void GetResourceString(int number, std::string& text) {
    text.clear();
    // Number 0 never reaches the library or the source.
    if (number == 0) return;
    // The library takes precedence; the source is asked only while no library object exists.
    if (ResourceObject != nullptr) {
        ResourceObject->GetString(number, text);
        return;
    }
    std::shared_ptr<const ResourceTextSource> source;
    {
        std::lock_guard lock(SourceMutex());
        // Copying the shared_ptr under the lock keeps the function alive while it runs outside the
        // lock, even if SetResourceTextSource replaces it meanwhile.
        source = Source();
    }
    if (!source) return;
    try {
        text = (*source)(number);
    } catch (...) {
        text.clear();
    }
}

std::string GetResourceString(int number) {
    std::string text;
    GetResourceString(number, text);
    return text;
}

Exception ResException(int number) {
    if (ResourceObject == nullptr) return Exception("ResourceObject is nil.  ResException failed.");
    // A missing number gives an exception with an empty message.
    return Exception(ResourceObject->GetString(number));
}

}  // namespace quelvin
