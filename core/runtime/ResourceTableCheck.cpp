/*
 * Validates a QrtTable that came from outside before any reader touches it. The checks run in
 * stages: the header's address, alignment and fixed fields; then the bounds of both arrays; then
 * every entry's fields, sizes, upper-case names and strict order; and last the FNV-1a checksum
 * recomputed by ResourceTableChecksum. Pointers are compared as integers against the caller's
 * readable ranges (IsReadable, NameLength), so memory is read only after its range has been
 * confirmed. CompareResourceKeys defines the order that the check enforces and that
 * TResourceDLL::Find's binary search assumes.
 */
#include "core/runtime/ResourceTableCheck.h"

#include <cstring>

namespace quelvin {
namespace {

// At most 1,048,576 entries per array.
constexpr uint32_t kMaxEntries = 1u << 20;
// At most 64 MiB for one text or resource.
constexpr uint32_t kMaxDataSize = 64u * 1024u * 1024u;

class Fnv1a64 {
public:
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        // FNV-1a step: XOR the byte in, then multiply; the product wraps modulo 2^64.
        for (std::size_t i = 0; i < n; ++i) hash_ = (hash_ ^ b[i]) * 0x100000001b3ull;
    }
    void Number(uint32_t v) {
        // The bytes are fixed to little-endian whatever the host's order, so a table sums the same
        // on every platform. 0x31545251 feeds 51 52 54 31.
        const unsigned char le[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                     static_cast<unsigned char>(v >> 16),
                                     static_cast<unsigned char>(v >> 24)};
        Bytes(le, sizeof le);
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

bool IsAligned(const void* p, std::size_t alignment) {
    // The test uses the integer value of the address only and never reads through it.
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

// The length of a NUL-terminated name that lies inside one range; 0 when it does not, or when it is empty or
// longer than kMaxResourceName.
std::size_t NameLength(std::span<const ReadableRange> readable, const char* name) {
    const auto at = reinterpret_cast<std::uintptr_t>(name);
    for (const ReadableRange& r : readable) {
        const auto begin = reinterpret_cast<std::uintptr_t>(r.data());
        // An address below the range, or at or past its end, is skipped. The subtraction runs only
        // when at >= begin, so it cannot wrap.
        if (at < begin || at - begin >= r.size()) continue;
        const std::size_t room = r.size() - (at - begin);
        // The scan stops at the end of the range or at 201 bytes, whichever comes first. If 5
        // bytes remain with no NUL, length equals room and the name is refused as unterminated; a
        // 201-character name is refused as too long.
        const std::size_t length = strnlen(name, room < kMaxResourceName + 1 ? room : kMaxResourceName + 1);
        return length == room || length > kMaxResourceName ? 0 : length;
    }
    return 0;
}

// Lets each refusal be a single return: it stores the reason and gives false.
bool Refuse(std::string& reason, std::string text) {
    reason = std::move(text);
    return false;
}

}  // namespace

int CompareResourceKeys(uint32_t kindA, const char* nameA, uint32_t kindB, const char* nameB) {
    // Kinds compare numerically first, so every BITMAP (2) sorts before DATA (10), which sorts
    // before ICON (14).
    if (kindA != kindB) return kindA < kindB ? -1 : 1;
    // strcmp compares bytes as unsigned char, which is the byte order the table is sorted in.
    return std::strcmp(nameA, nameB);
}

bool IsReadable(std::span<const ReadableRange> readable, const void* p, std::size_t size) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    for (const ReadableRange& r : readable) {
        const auto begin = reinterpret_cast<std::uintptr_t>(r.data());
        // Comparing size with the room left, instead of computing at + size, avoids overflow. In a
        // 100-byte range, 10 bytes at offset 90 pass and 11 fail; 0 bytes at offset 100 pass.
        if (at >= begin && at - begin <= r.size() && size <= r.size() - (at - begin)) return true;
    }
    return false;
}

uint64_t ResourceTableChecksum(const QrtTable& table) {
    Fnv1a64 sum;
    // The header fields go in declaration order; the checksum field itself is left out.
    for (uint32_t v : {table.magic, table.abi_version, table.code_page, table.string_count, table.data_count,
                       table.reserved})
        sum.Number(v);
    for (uint32_t i = 0; table.strings != nullptr && i < table.string_count; ++i) {
        const QrtString& s = table.strings[i];
        sum.Number(s.number);
        sum.Number(s.size);
        // The size is summed even when bytes is null.
        if (s.bytes != nullptr) sum.Bytes(s.bytes, s.size);
    }
    for (uint32_t i = 0; table.data != nullptr && i < table.data_count; ++i) {
        const QrtData& d = table.data[i];
        // Summing the name's length keeps "AB"+"C" and "A"+"BC" from hashing alike.
        const std::size_t nameLength = d.name == nullptr ? 0 : std::strlen(d.name);
        sum.Number(d.kind);
        sum.Number(d.size);
        sum.Number(static_cast<uint32_t>(nameLength));
        sum.Bytes(d.name, nameLength);
        if (d.bytes != nullptr) sum.Bytes(d.bytes, d.size);
    }
    return sum.Value();
}

bool CheckResourceTable(const QrtTable* table, std::span<const ReadableRange> readable, std::string& reason) {
    if (table == nullptr) return Refuse(reason, "no resource table");
    // Alignment and range come first, because every later test reads fields of the table.
    if (!IsAligned(table, alignof(QrtTable)) || !IsReadable(readable, table, sizeof(QrtTable)))
        return Refuse(reason, "the resource table lies outside the library");
    if (table->magic != QRT_MAGIC) return Refuse(reason, "not a resource table (wrong magic number)");
    if (table->abi_version != QRT_ABI_VERSION)
        return Refuse(reason, "resource table version " + std::to_string(table->abi_version) + ", expected " +
                                  std::to_string(QRT_ABI_VERSION));
    if (table->code_page != QRT_CODE_PAGE_1252)
        return Refuse(reason, "code page " + std::to_string(table->code_page) + " is not supported");
    if (table->reserved != 0) return Refuse(reason, "reserved field is not 0");
    // An empty array has no address; a filled one lies wholly in the library (counts are small enough that
    // the byte size cannot overflow).
    const bool stringsOk =
        table->string_count <= kMaxEntries &&
        (table->string_count == 0
             ? table->strings == nullptr
             : IsAligned(table->strings, alignof(QrtString)) &&
                   IsReadable(readable, table->strings, table->string_count * sizeof(QrtString)));
    const bool dataOk =
        table->data_count <= kMaxEntries &&
        (table->data_count == 0 ? table->data == nullptr
                                : IsAligned(table->data, alignof(QrtData)) &&
                                      IsReadable(readable, table->data, table->data_count * sizeof(QrtData)));
    // The count cap is tested before the multiplication in each IsReadable call, so the byte size
    // cannot overflow.
    if (!stringsOk || !dataOk) return Refuse(reason, "entry counts do not fit the table");
    // Indexing the array is only done after stringsOk has confirmed it lies in readable memory.
    for (uint32_t i = 0; i < table->string_count; ++i) {
        const QrtString& s = table->strings[i];
        // 1..65535 is the same range GetString accepts.
        if (s.number == 0 || s.number > 65535 || s.size > kMaxDataSize ||
            !IsReadable(readable, s.bytes, s.size) || s.bytes == nullptr)
            return Refuse(reason, "text entry " + std::to_string(i) + " is malformed");
        // Numbers must rise strictly, so duplicates are refused and each lookup has at most one
        // match.
        if (i > 0 && table->strings[i - 1].number >= s.number)
            return Refuse(reason, "texts are not sorted by number");
    }
    for (uint32_t i = 0; i < table->data_count; ++i) {
        const QrtData& d = table->data[i];
        const bool kindOk = d.kind == QRT_KIND_DATA || d.kind == QRT_KIND_BITMAP || d.kind == QRT_KIND_ICON;
        // The name's range is checked before any of its bytes are read below.
        const std::size_t nameLength = NameLength(readable, d.name);
        if (!kindOk || nameLength == 0 || d.size > kMaxDataSize || !IsReadable(readable, d.bytes, d.size) ||
            d.bytes == nullptr)
            return Refuse(reason, "resource entry " + std::to_string(i) + " is malformed");
        // Only the bytes 'a' through 'z' are refused; bytes above 127 pass.
        for (std::size_t k = 0; k < nameLength; ++k)
            if (d.name[k] >= 'a' && d.name[k] <= 'z')
                return Refuse(reason, "resource name " + std::string(d.name) + " is not upper case");
        // Strict order under the same comparator as Find, so no key appears twice.
        if (i > 0 &&
            CompareResourceKeys(table->data[i - 1].kind, table->data[i - 1].name, d.kind, d.name) >= 0)
            return Refuse(reason, "resources are not sorted by kind and name");
    }
    // Last, so that a damaged layout is named for what it is; by now every byte it covers is known readable.
    if (ResourceTableChecksum(*table) != table->checksum)
        return Refuse(reason, "checksum does not match the contents (the file is damaged)");
    return true;
}

}  // namespace quelvin
