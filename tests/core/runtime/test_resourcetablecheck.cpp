// The language-library table check over tables built by hand in one exact-size heap block, so that a read
// past the block is caught by the address sanitizer, as a fuzzer would hand it bytes.
#include "core/runtime/ResourceTableCheck.h"

#include "support/TableContents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::Contents;

namespace {

struct Text {
    uint32_t number;
    std::string bytes;
};
struct Named {
    uint32_t kind;
    std::string name;
    std::string bytes;
};

// One block: the table, both arrays, then every text, name and resource, pointers aimed inside the block.
class Image {
public:
    Image(const std::vector<Text>& texts, const std::vector<Named>& named) {
        size_t size = sizeof(QrtTable) + texts.size() * sizeof(QrtString) + named.size() * sizeof(QrtData);
        for (const auto& t : texts) size += t.bytes.size();
        for (const auto& d : named) size += d.name.size() + 1 + d.bytes.size();
        size_ = size;
        block_ = std::make_unique<unsigned char[]>(size);
        auto* table = reinterpret_cast<QrtTable*>(block_.get());
        auto* strings = reinterpret_cast<QrtString*>(block_.get() + sizeof(QrtTable));
        auto* data =
            reinterpret_cast<QrtData*>(block_.get() + sizeof(QrtTable) + texts.size() * sizeof(QrtString));
        unsigned char* next = reinterpret_cast<unsigned char*>(data + named.size());
        auto put = [&next](const std::string& bytes, bool nul) {
            unsigned char* at = next;
            std::memcpy(at, bytes.data(), bytes.size());
            next += bytes.size();
            if (nul) *next++ = 0;
            return at;
        };
        for (size_t i = 0; i < texts.size(); ++i)
            strings[i] = {texts[i].number, static_cast<uint32_t>(texts[i].bytes.size()),
                          put(texts[i].bytes, false)};
        for (size_t i = 0; i < named.size(); ++i) {
            const char* name = reinterpret_cast<const char*>(put(named[i].name, true));
            data[i] = {named[i].kind, static_cast<uint32_t>(named[i].bytes.size()), name,
                       put(named[i].bytes, false)};
        }
        *table = {QRT_MAGIC,
                  QRT_ABI_VERSION,
                  QRT_CODE_PAGE_1252,
                  static_cast<uint32_t>(texts.size()),
                  static_cast<uint32_t>(named.size()),
                  0,
                  0,
                  texts.empty() ? nullptr : strings,
                  named.empty() ? nullptr : data};
        table->checksum = ResourceTableChecksum(*table);
    }

    QrtTable& Table() { return *reinterpret_cast<QrtTable*>(block_.get()); }
    QrtString* Strings() { return const_cast<QrtString*>(Table().strings); }
    QrtData* Data() { return const_cast<QrtData*>(Table().data); }
    unsigned char* Bytes() { return block_.get(); }
    size_t Size() const { return size_; }
    std::vector<ReadableRange> Readable() const { return {ReadableRange(block_.get(), size_)}; }

    bool Check(std::string& reason) const {
        const auto readable = Readable();
        return CheckResourceTable(reinterpret_cast<const QrtTable*>(block_.get()), readable, reason);
    }

private:
    std::unique_ptr<unsigned char[]> block_;
    size_t size_ = 0;
};

// A pointer moved by address arithmetic, since it may leave every object.
template <typename T>
T* Moved(T* p, std::intptr_t by) {
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(p) + static_cast<std::uintptr_t>(by));
}

Image Sample() {
    return Image({{2, "3.4.2"}, {7, ""}, {404, "$140"}},
                 {{QRT_KIND_BITMAP, "SBTEXIT", std::string("\x89PNG", 4)},
                  {QRT_KIND_DATA, "BTOK", std::string("OK\0Accept\0", 10)},
                  {QRT_KIND_DATA, "LBLX", ""},
                  {QRT_KIND_ICON, "QUELVIN", "icon"}});
}

uint64_t Fnv1a64(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return h;
}

TEST(ReadableRanges, RangeCheckIsExactAndCannotOverflow) {
    static unsigned char memory[72];
    unsigned char* const buffer = memory + 8;
    const auto top = [](std::uintptr_t fromTop) {
        return reinterpret_cast<const unsigned char*>(UINTPTR_MAX - fromTop);
    };
    // Two ranges with a gap between them, and one that ends at the top of the address space.
    const std::vector<ReadableRange> ranges = {ReadableRange(buffer, 32), ReadableRange(buffer + 40, 24),
                                               ReadableRange(top(15), 16)};
    struct Case {
        const void* p;
        size_t size;
        bool readable;
    };
    const std::vector<Case> cases = {
        {buffer, 32, true},
        {buffer, 33, false},
        {buffer + 31, 1, true},
        {buffer + 31, 2, false},
        {buffer + 32, 0, true},
        {buffer + 33, 0, false},
        {buffer + 36, 1, false},
        {buffer + 30, 12, false},
        {buffer + 40, 24, true},
        {buffer + 40, SIZE_MAX, false},
        {buffer + 63, SIZE_MAX - 62, false},
        {buffer - 1, 2, false},
        {nullptr, 0, false},
        {nullptr, 8, false},
        {top(15), 16, true},
        {top(7), 8, true},
        {top(7), 9, false},
        {top(7), SIZE_MAX, false},
        {top(0), 1, true},
        {top(0), 2, false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(IsReadable(ranges, cases[i].p, cases[i].size), cases[i].readable) << "case " << i;
    EXPECT_FALSE(IsReadable({}, buffer, 0));
}

TEST(ResourceTableChecksum, SumsTheDocumentedByteStream) {
    // Published FNV-1a 64 values, so that the stream below is summed by the right function.
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
    Image image({{2, "3.4.2"}}, {{QRT_KIND_DATA, "AB", std::string("x\0", 2)}});
    const std::string stream = std::string(
        "QRT1"                  // magic
        "\x02\0\0\0"            // ABI version
        "\xe4\x04\0\0"          // code page 1252
        "\x01\0\0\0"            // one text
        "\x01\0\0\0"            // one named resource
        "\0\0\0\0"              // reserved
        "\x02\0\0\0\x05\0\0\0"  // text 2, 5 bytes
        "3.4.2"
        "\x0a\0\0\0\x02\0\0\0"  // kind 10, 2 bytes
        "\x02\0\0\0AB"          // name of 2 bytes
        "x\0",
        53);
    EXPECT_EQ(image.Table().checksum, Fnv1a64(stream));
    std::string reason;
    EXPECT_TRUE(image.Check(reason)) << reason;
}

TEST(ResourceTableCheck, EveryPointerAndLengthMustStayInsideTheRanges) {
    std::string reason;
    {
        Image image = Sample();
        ASSERT_TRUE(image.Check(reason)) << reason;
    }
    // Each damage in turn, to an otherwise good image; the checksum is left as it was, but every one of these
    // must already be refused before anything is summed.
    struct Case {
        const char* what;
        void (*damage)(Image&);
        const char* says;
    };
    const std::vector<Case> cases = {
        {"text longer than the block",
         [](Image& m) { m.Strings()[2].size = static_cast<uint32_t>(m.Size()); }, "text entry 2"},
        {"text far away", [](Image& m) { m.Strings()[0].bytes = Moved(m.Strings()[0].bytes, -4096); },
         "text entry 0"},
        {"text size huge", [](Image& m) { m.Strings()[1].size = UINT32_MAX; }, "text entry 1"},
        {"resource past the end", [](Image& m) { m.Data()[3].size += 1; }, "resource entry 3"},
        {"resource null", [](Image& m) { m.Data()[2].bytes = nullptr; }, "resource entry 2"},
        {"name outside", [](Image& m) { m.Data()[0].name = "SBTEXIT"; }, "resource entry 0"},
        {"name without NUL before the end",
         [](Image& m) { m.Data()[3].name = reinterpret_cast<const char*>(m.Bytes() + m.Size() - 1); },
         "resource entry 3"},
        {"more texts than the array",
         [](Image& m) { m.Table().string_count = static_cast<uint32_t>(m.Size() / sizeof(QrtString)); },
         "counts"},
        {"count of a billion", [](Image& m) { m.Table().data_count = 1000000000u; }, "counts"},
        {"array misaligned",
         [](Image& m) { m.Table().strings = reinterpret_cast<const QrtString*>(m.Bytes() + 49); }, "counts"},
        {"array before the block",
         [](Image& m) {
             m.Table().data = Moved(m.Table().data, -64 - static_cast<std::intptr_t>(sizeof(QrtTable)));
         },
         "counts"},
        {"empty array with an address", [](Image& m) { m.Table().string_count = 0; }, "counts"},
        {"array without its count", [](Image& m) { m.Table().data = nullptr; }, "counts"},
    };
    for (const auto& c : cases) {
        Image image = Sample();
        c.damage(image);
        EXPECT_FALSE(image.Check(reason)) << c.what;
        EXPECT_NE(reason.find(c.says), std::string::npos) << c.what << ": " << reason;
    }
    // The table itself: cut short by the range, or not aligned.
    Image image = Sample();
    const ReadableRange shortRange(image.Bytes(), sizeof(QrtTable) - 1);
    EXPECT_FALSE(CheckResourceTable(&image.Table(), {&shortRange, 1}, reason));
    EXPECT_NE(reason.find("outside"), std::string::npos) << reason;
    const auto misaligned = reinterpret_cast<const QrtTable*>(image.Bytes() + 1);
    EXPECT_FALSE(CheckResourceTable(misaligned, image.Readable(), reason));
    EXPECT_FALSE(CheckResourceTable(nullptr, image.Readable(), reason));
}

TEST(ResourceTableCheck, EveryFlippedBitIsRefusedOrChangesNothing) {
    // Each bit of the block in turn: the check must never read outside it, and a table it lets through must
    // hold exactly the contents of the unflipped sample.
    Image original = Sample();
    const std::string expected = Contents(original.Table());
    // The only bytes that may change unnoticed: the addresses of the two empty entries (text 7 and "LBLX"),
    // which stay harmless while they point into the block, since nothing is read through them.
    const auto offsetOf = [&original](const void* field) {
        return static_cast<size_t>(static_cast<const unsigned char*>(field) - original.Bytes());
    };
    const size_t emptyText = offsetOf(&original.Strings()[1].bytes);
    const size_t emptyData = offsetOf(&original.Data()[2].bytes);
    for (size_t at = 0; at < original.Size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            Image image = Sample();
            image.Bytes()[at] = static_cast<unsigned char>(image.Bytes()[at] ^ (1u << bit));
            std::string reason;
            if (!image.Check(reason)) continue;
            EXPECT_EQ(Contents(image.Table()), expected) << "byte " << at << " bit " << bit;
            const bool harmless = (at >= emptyText && at < emptyText + sizeof(void*)) ||
                                  (at >= emptyData && at < emptyData + sizeof(void*));
            EXPECT_TRUE(harmless) << "accepted a flip of byte " << at << " bit " << bit;
        }
    }
}

}  // namespace
