// The language library's resource table, which comes from a file outside the program: a table built from
// the input (layout below), checked, and when the check passes read through every reader. Each text and
// resource gets an allocation of exactly its declared size, so that a read past it is one ASan sees.
//
// Input: magic, ABI version, code page (u32 little-endian each); text count, resource count (u8 each);
// per text: number (u32), size (u8), bytes; per resource: kind (u8), name length (u8; 255 means no name),
// name, size (u16), bytes; then one byte: 0xFF takes the checksum from the next 8 bytes, anything else sets
// the right one (so that most inputs reach the readers). Bytes past the end of the input read as 0. The check
// gets the memory the table owns as its readable ranges, as the loader gives it the library's segments.

#include "FuzzSupport.h"

#include "core/runtime/ResourceDLL.h"
#include "core/runtime/ResourceTableCheck.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint32_t Take(int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }
    std::vector<unsigned char> Blob(std::size_t n) {
        std::vector<unsigned char> blob(n);
        for (auto& b : blob) b = Byte();
        return blob;
    }

private:
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct OwnedTable {
    QrtTable table{};
    std::vector<QrtString> strings;
    std::vector<QrtData> data;
    std::vector<std::unique_ptr<unsigned char[]>> blobs;
    std::vector<std::string> names;

    std::vector<ReadableRange> ranges;

    // An entry of size 0 still points at memory of the table's (the check asks that of a library).
    const unsigned char* Keep(const std::vector<unsigned char>& bytes) {
        const std::size_t size = bytes.empty() ? 1 : bytes.size();
        blobs.push_back(std::make_unique<unsigned char[]>(size));
        std::copy(bytes.begin(), bytes.end(), blobs.back().get());
        ranges.emplace_back(blobs.back().get(), size);
        return blobs.back().get();
    }
};

void Build(Reader& in, OwnedTable& t) {
    t.table.magic = in.Take(4);
    t.table.abi_version = in.Take(4);
    t.table.code_page = in.Take(4);
    const uint32_t stringCount = in.Take(1);
    const uint32_t dataCount = in.Take(1);
    t.names.reserve(dataCount);  // the entries point into the names
    for (uint32_t i = 0; i < stringCount; ++i) {
        QrtString s{};
        s.number = in.Take(4);
        s.size = in.Take(1);
        s.bytes = t.Keep(in.Blob(s.size));
        t.strings.push_back(s);
    }
    for (uint32_t i = 0; i < dataCount; ++i) {
        QrtData d{};
        d.kind = in.Take(1);
        const uint32_t nameLength = in.Take(1);
        const auto name = in.Blob(nameLength == 255 ? 0 : nameLength);
        t.names.emplace_back(name.begin(), name.end());
        d.name = nameLength == 255 ? nullptr : t.names.back().c_str();
        d.size = in.Take(2);
        d.bytes = t.Keep(in.Blob(d.size));
        t.data.push_back(d);
    }
    t.table.string_count = stringCount;
    t.table.strings = t.strings.empty() ? nullptr : t.strings.data();
    t.table.data_count = dataCount;
    t.table.data = t.data.empty() ? nullptr : t.data.data();

    const auto bytesOf = [](const auto* p, std::size_t n) {
        return ReadableRange(reinterpret_cast<const unsigned char*>(p), n);
    };
    t.ranges.push_back(bytesOf(&t.table, sizeof t.table));
    if (!t.strings.empty())
        t.ranges.push_back(bytesOf(t.strings.data(), t.strings.size() * sizeof(QrtString)));
    if (!t.data.empty()) t.ranges.push_back(bytesOf(t.data.data(), t.data.size() * sizeof(QrtData)));
    for (const std::string& name : t.names) t.ranges.push_back(bytesOf(name.c_str(), name.size() + 1));

    if (in.Take(1) == 0xFF) {
        t.table.checksum = static_cast<uint64_t>(in.Take(4)) | static_cast<uint64_t>(in.Take(4)) << 32;
    } else {
        t.table.checksum = ResourceTableChecksum(t.table);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reader in(data, size);
    OwnedTable t;
    Build(in, t);
    std::string reason;
    if (!CheckResourceTable(&t.table, t.ranges, reason)) return 0;

    TResourceDLL dll(&t.table, {});
    for (const QrtString& s : t.strings) {
        dll.GetString(static_cast<int>(s.number));
        dll.GetString(static_cast<int>(s.number) + 1);
    }
    std::array<int16_t, 16> numbers{};
    std::array<TTextRec, 8> items{};
    for (const std::string& name : t.names) {
        dll.GetLines(name);
        dll.GetLine(name, 0);
        dll.GetLine(name, 2);
        dll.ReadInt16Table(name, numbers, 0, static_cast<int>(numbers.size()));
        dll.ReadTextLayout(name, items);
        dll.BitmapBytes(name);
        dll.IconBytes(name);
        dll.LockData(name);
        dll.UnlockData();
    }
    return 0;
}
