// The resource compiler's refusals and its output read back through the real reader.
#include "core/runtime/ResourceDLL.h"
#include "core/runtime/ResourceTableCheck.h"
#include "tools/rescomp/CSourceWriter.h"
#include "tools/rescomp/ResourceImage.h"
#include "tools/rescomp/ResourceSource.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

using namespace quelvin;
using quelvin::ReadableRange;
using rescomp::ParseResourceSource;
using rescomp::ResourceImage;
using rescomp::SourceError;
using testsupport::TempDir;

namespace {

// Parses as if the text came from test.txt, so errors read "test.txt:N: ". base is the folder
// where picture file names are found, as the picture tests show by passing the temporary folder.
rescomp::CompiledResources Parse(const std::string& text, const std::string& base = ".") {
    return ParseResourceSource(text, "test.txt", base);
}

// A TResourceDLL over a table built in memory from source text.
struct Library {
    // image is declared before dll and members are built in declaration order, so the table exists
    // when the reader is made over it. Swapping the two members would hand the reader an unbuilt
    // table.
    explicit Library(const std::string& text) : image(Parse(text)), dll(image.Table(), {}) {}
    ResourceImage image;
    TResourceDLL dll;
};

// A 29-byte picture given with an explicit length, because it holds NUL bytes that would end a
// plain string literal early.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29);

TEST(Rescomp, RefusesBadSourcesNamingTheLine) {
    struct Case {
        std::string source;
        int line;
        std::string says;
    };
    // One byte past the 1023-byte text that AcceptsLimitsAndEscapes accepts.
    const std::string longText = "text 7 " + std::string(1024, 'a') + "\n";
    const std::vector<Case> cases = {
        {"# c\n" + longText, 2, "1024 bytes"},
        {"text 5 a\ntext 6 b\ntext 5 c\n", 3, "defined twice"},
        {"list btOK\n| OK\nend\n\nlist BTok\n| x\nend\n", 5, "defined twice"},
        {"table T\n| 1 2\n| 70000\nend\n", 3, "outside 16 bits"},
        {"text 3 \xe2\x82\xac ok\ntext 4 \xe4\xb8\xad\n", 2, "U+4E2D"},
        {"layout L\n| 0 0 4 0 text\nend\n", 2, "style"},
        {"layout L\n| 0 40000 0 0 text\nend\n", 2, "Y"},
        {"layout L\n| 0 0 0 3 text\nend\n", 2, "alignment"},
        {"text 0 zero\n", 1, "1 to 65535"},
        {"list a-b\nend\n", 1, "letters"},
        {"list L\n| a\n", 1, "no \"end\""},
        {"text 9 bell\x07\n", 1, "control"},
        {"bitmap B missing.png\n", 1, "cannot read"},
        {"\nwhatever 1\n", 2, "unknown"},
    };
    for (const auto& c : cases) {
        try {
            Parse(c.source);
            // Reached only when Parse accepted a source it should refuse; the first 60 characters
            // identify the case.
            ADD_FAILURE() << "accepted: " << c.source.substr(0, 60);
        } catch (const SourceError& e) {
            EXPECT_EQ(e.Line, c.line) << e.what();
            // The message must carry the location in "test.txt:N: " form.
            EXPECT_NE(std::string(e.what()).find("test.txt:" + std::to_string(c.line) + ": "),
                      std::string::npos);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(Rescomp, RefusesPictureThatIsNotPngButTakesPng) {
    TempDir dir;
    dir.write("a.png", "BM\x36\0\0\0 not a png at all, a bitmap header");
    dir.write("b.png", kPng);
    // The .png name is not enough: the file is refused by its content.
    EXPECT_THROW(Parse("bitmap A a.png\n", dir.path().string()), SourceError);
    const auto res = Parse("bitmap B b.png\nicon B b.png\n", dir.path().string());
    // A bitmap and an icon may share a name, giving two data entries, and Inputs holds two entries
    // as well.
    ASSERT_EQ(res.Data.size(), 2u);  // one name per kind
    EXPECT_EQ(res.Inputs.size(), 2u);
}

TEST(Rescomp, AcceptsLimitsAndEscapes) {
    // The longest text accepted is 1023 bytes, and a "+ " line continues the text before it.
    // Escapes in angle brackets become their bytes, and <LT> stands for "<", so "<LT>CR>" ends as
    // the literal "<CR>" while the backslash stays.
    const auto res = Parse("text 1 " + std::string(1023, 'x') +
                           "\n"
                           "text 65535 a<CRLF>b<SP><TAB>\\B<LT>CR>\n"
                           "text 3 caf\xc3\xa9 \xe2\x80\x93 \xe2\x82\xac\n"
                           "+ <SP>more\n"
                           "table T\n| -32768 65535\nend\n");
    // Strings are sorted by number: 1, 3, 65535.
    ASSERT_EQ(res.Strings.size(), 3u);
    EXPECT_EQ(res.Strings[0].Bytes.size(), 1023u);
    // Each UTF-8 character becomes a single byte, and "+ <SP>more" appends " more".
    EXPECT_EQ(res.Strings[1].Bytes, "caf\xe9 \x96 \x80 more");
    EXPECT_EQ(res.Strings[2].Bytes, "a\r\nb \t\\B<CR>");
    // A table is a 16-bit count (2) followed by its values, all little-endian. -32768 is stored as
    // 00 80 and 65535 as ff ff, so both ends of the range fit.
    EXPECT_EQ(res.Data[0].Bytes, std::string("\x02\x00\x00\x80\xff\xff", 6));
}

TEST(Rescomp, NamesAreUpperCasedAndBothArraysSorted) {
    const auto res = Parse("text 30 c\ntext 4 a\ntext 17 b\nlist zeta\n| z\nend\nlist Alpha\n| a\nend\n");
    // Sorted by number: 4, 17, 30.
    EXPECT_EQ(res.Strings[0].Number, 4u);
    EXPECT_EQ(res.Strings[2].Number, 30u);
    EXPECT_EQ(res.Data[0].Name, "ALPHA");
    EXPECT_EQ(res.Data[1].Name, "ZETA");
    // Emits the table as C source stamped with the magic and ABI version the reader checks.
    const std::string c = rescomp::WriteCSource(res, {QRT_MAGIC, QRT_ABI_VERSION});
    EXPECT_NE(c.find("quelvin_resource_table"), std::string::npos);
    // 40 bytes hold the 34-character pattern and its NUL.
    char checksum[40];
    // The checksum in the C text must equal the one computed over a table built in memory from the
    // same parse result.
    std::snprintf(checksum, sizeof checksum, ".checksum = 0x%016llxull,",
                  static_cast<unsigned long long>(ResourceTableChecksum(*ResourceImage(res).Table())));
    EXPECT_NE(c.find(checksum), std::string::npos) << c;
    // The sorted data order is kept in the C text.
    EXPECT_LT(c.find("\"ALPHA\""), c.find("\"ZETA\""));
}

TEST(Rescomp, ExecutableFailsTheBuildWithTheSourceLine) {
    TempDir dir;
    const std::string source = dir.write("bad.txt", "text 1 ok\ntext 1 again\n");
    const std::string output = dir.file("out.c");
    // stderr goes to err.txt so the message can be searched afterwards.
    const std::string command =
        std::string(RESCOMP_EXE) + " " + source + " " + output + " 2>" + dir.file("err.txt");
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    EXPECT_NE(testsupport::readBytes(dir.file("err.txt")).find("bad.txt:2: "), std::string::npos);
    // No C text reaches the output after a refusal.
    EXPECT_EQ(testsupport::readBytes(output), "");
}

TEST(ResourceRoundTrip, TextsAndLists) {
    Library lib(
        "text 2 3.4.2\n"
        "text 7 " +
        std::string(1023, 'y') +
        "\n"
        "text 8\n"
        "list frmMain\n| Caption\n|\n| third line\nend\n"
        "list btDefault\n| Default\n| Hint of default\nend\n"
        "raw Cut\n| 41 00 42 00 43\nend\n");
    // Text 2 also serves as the version string.
    EXPECT_EQ(lib.dll.GetString(2), "3.4.2");
    std::string version;
    lib.dll.GetVersionString(version);
    EXPECT_EQ(version, "3.4.2");
    EXPECT_EQ(lib.dll.GetString(7).size(), 1023u);
    // An empty text, an unknown number and number 0 all read as "".
    EXPECT_EQ(lib.dll.GetString(8), "");
    EXPECT_EQ(lib.dll.GetString(99), "");
    EXPECT_EQ(lib.dll.GetString(0), "");
    // Lookup by name ignores case, and an empty list line is kept.
    EXPECT_EQ(lib.dll.GetLines("FRMMAIN"), (std::vector<std::string>{"Caption", "", "third line"}));
    EXPECT_EQ(lib.dll.GetLines("Cut"), (std::vector<std::string>{"A", "B"}));  // "C" has no NUL
    // ResourceNameOf drops "_Colors", so btDefault is found. The caption is the list's first line
    // and the hint its second.
    EXPECT_EQ(lib.dll.GetCaption(ResourceNameOf("btDefault_Colors")), "Default");
    EXPECT_EQ(lib.dll.GetHint("btdefault"), "Hint of default");
    // Indexes past the end or below zero give "".
    EXPECT_EQ(lib.dll.GetLine("btDefault", 2), "");
    EXPECT_EQ(lib.dll.GetLine("btDefault", -1), "");
    EXPECT_TRUE(lib.dll.GetLines("missing").empty());
    EXPECT_TRUE(lib.dll.GetLines("").empty());
    EXPECT_TRUE(lib.dll.LockData("").empty());
}

TEST(ResourceRoundTrip, ReaderCutsOverlongTextsAt1023Bytes) {
    Library lib("text 7 short\n");
    const std::string big(3000, 'z');
    // Points the compiled entry at 3000 bytes after the reader is built. The cut to 1023 bytes is
    // therefore the reader's own, not the compiler's limit.
    lib.image.Strings()[0].size = static_cast<uint32_t>(big.size());
    lib.image.Strings()[0].bytes = reinterpret_cast<const unsigned char*>(big.data());
    EXPECT_EQ(lib.dll.GetString(7), std::string(1023, 'z'));
}

TEST(ResourceRoundTrip, NumberTables) {
    Library lib(
        "table T\n| 10 -2 30\nend\n"
        "raw Lying\n| 09 00 01 00 02 00 03\nend\n"
        "raw Tiny\n| 05\nend\n");
    std::array<int16_t, 5> five{};
    // The return is the number of values the table holds (3), whatever is copied. Here all three
    // are copied and the last two slots stay 0.
    EXPECT_EQ(lib.dll.ReadInt16Table("T", five, 4, 5), 3);
    EXPECT_EQ(five, (std::array<int16_t, 5>{10, -2, 30, 0, 0}));
    std::array<int16_t, 5> two{};
    // With 1 and 2, only the first two values are copied.
    EXPECT_EQ(lib.dll.ReadInt16Table("T", two, 1, 2), 3);
    EXPECT_EQ(two, (std::array<int16_t, 5>{10, -2, 0, 0, 0}));
    // Copying nothing still reports the table's count.
    EXPECT_EQ(lib.dll.ReadInt16Table("T", two, 0, 0), 3);
    // A count larger than the values present is clamped to them; a short destination is never overrun.
    std::array<int16_t, 12> many{};
    // Lying's stored count claims more values than its bytes hold, so the reply is the two
    // complete values.
    EXPECT_EQ(lib.dll.ReadInt16Table("Lying", many, 11, 12), 2);
    EXPECT_EQ(many[1], 2);
    EXPECT_EQ(many[2], 0);
    std::array<int16_t, 1> one{};
    // A one-element destination takes only the first value, yet the full count is returned.
    EXPECT_EQ(lib.dll.ReadInt16Table("T", one, 4, 5), 3);
    EXPECT_EQ(one[0], 10);
    // One byte is too short to hold a count. An unknown name also gives 0.
    EXPECT_EQ(lib.dll.ReadInt16Table("Tiny", many, 11, 12), 0);
    EXPECT_EQ(lib.dll.ReadInt16Table("none", many, 11, 12), 0);
}

TEST(ResourceRoundTrip, TextLayouts) {
    // Each layout line holds X, Y, style and alignment, then the text.
    Library lib(
        "layout L\n| 10 -20 3 2 \\BAwake\\b\n| -5 7 0 1 second\n| 1 2 1 0 third\nend\n"
        "raw NoEnd\n| 41 00 01 00 02 00 01 00 02 00 42 00 03 00 04 00 00 00 00 00\nend\n"
        "raw CutTrailer\n| 41 00 01 00 02 00 01 00 02 00 42 00 03 00 04\nend\n"
        "raw CutText\n| 41 00 01 00 02 00 01 00 02 00 42 42\nend\n");
    std::array<TTextRec, 5> items;
    // Marks the slot after the last record, to show that the reader clears it.
    items[3].Text = "stale";
    EXPECT_EQ(lib.dll.ReadTextLayout("L", items), 3);
    // Backslash sequences in layout text are kept as written.
    EXPECT_EQ(items[0].Text, "\\BAwake\\b");
    EXPECT_EQ(items[0].X, 10);
    EXPECT_EQ(items[0].Y, -20);
    EXPECT_EQ(items[0].Style, 3);
    EXPECT_EQ(items[0].Alignment, 2);
    EXPECT_EQ(items[1].X, -5);
    EXPECT_EQ(items[2].Text, "third");
    EXPECT_EQ(items[3].Text, "");  // the record after the last one is cleared
    std::array<TTextRec, 2> full;
    // A two-slot destination stops after two records.
    EXPECT_EQ(lib.dll.ReadTextLayout("L", full), 2);
    EXPECT_EQ(full[1].Text, "second");
    // NoEnd has two records but no closing one, and both are still read.
    EXPECT_EQ(lib.dll.ReadTextLayout("NoEnd", items), 2);
    EXPECT_EQ(items[1].Y, 4);
    // A record cut short is dropped and its slot cleared.
    EXPECT_EQ(lib.dll.ReadTextLayout("CutTrailer", items), 1);
    EXPECT_EQ(items[1].Text, "");
    // A second record whose text has no end is dropped as well.
    EXPECT_EQ(lib.dll.ReadTextLayout("CutText", items), 1);
    EXPECT_EQ(lib.dll.ReadTextLayout("missing", items), 0);
}

TEST(ResourceRoundTrip, PicturesByKind) {
    TempDir dir;
    dir.write("p.png", kPng);
    ResourceImage image(
        Parse("bitmap sbtExit p.png\nicon QUELVIN p.png\nlist sbtExit\n| Exit\nend\n", dir.path().string()));
    TResourceDLL dll(image.Table(), {});
    // Names match without regard to case. Bitmaps and icons are separate kinds, so a name of one
    // kind is absent from the other.
    EXPECT_EQ(dll.BitmapBytes("SBTEXIT").size(), kPng.size());
    EXPECT_EQ(dll.IconBytes("quelvin").size(), kPng.size());
    EXPECT_TRUE(dll.IconBytes("sbtExit").empty());
    EXPECT_TRUE(dll.BitmapBytes("QUELVIN").empty());
    EXPECT_EQ(dll.GetCaption("sbtExit"), "Exit");
}

TEST(ResourceTableCheck, RefusesDamagedTables) {
    // Two texts and two data entries, so one swap puts either array out of order.
    ResourceImage image(Parse("text 1 a\ntext 2 b\nlist A\n| a\nend\nlist B\n| b\nend\n"));
    std::string reason;
    const std::vector<ReadableRange> readable = image.Readable();
    EXPECT_TRUE(CheckResourceTable(image.Table(), readable, reason)) << reason;
    const QrtTable good = *image.Table();
    // Each damage must be refused with a reason holding the given words. The table header is then
    // restored from the copy; swaps inside the entry arrays are not part of that copy and are
    // undone by hand.
    auto expectRefused = [&](const char* what, const char* says) {
        EXPECT_FALSE(CheckResourceTable(image.Table(), readable, reason)) << what;
        EXPECT_NE(reason.find(says), std::string::npos) << what << ": " << reason;
        image.MutableTable() = good;
    };
    image.MutableTable().magic = 0x12345678;
    expectRefused("magic", "magic");
    image.MutableTable().abi_version = 1;
    expectRefused("abi", "version 1, expected 2");
    image.MutableTable().code_page = 65001;
    expectRefused("code page", "code page");
    image.MutableTable().reserved = 1;
    expectRefused("reserved", "reserved");
    image.MutableTable().strings = nullptr;
    // A null array with a nonzero count is refused, and so is a zero count beside a non-null
    // array.
    expectRefused("null strings", "counts");
    image.MutableTable().data_count = 0;
    expectRefused("count without its array", "counts");
    std::swap(image.Strings()[0], image.Strings()[1]);
    expectRefused("string order", "sorted by number");
    std::swap(image.Strings()[0], image.Strings()[1]);
    std::swap(image.Data()[0], image.Data()[1]);
    expectRefused("data order", "sorted by kind");
    std::swap(image.Data()[0], image.Data()[1]);
    const char* const name = image.Data()[0].name;
    const std::string lower = "a";
    std::vector<ReadableRange> withLower = readable;
    // The lower-case name is added to readable memory (two bytes with its NUL), so only the case
    // rule can refuse it.
    withLower.emplace_back(reinterpret_cast<const unsigned char*>(lower.c_str()), 2);
    image.Data()[0].name = lower.c_str();
    EXPECT_FALSE(CheckResourceTable(image.Table(), withLower, reason));
    EXPECT_NE(reason.find("upper case"), std::string::npos) << reason;
    // A literal outside the readable ranges is refused, and the reason names the entry's index.
    image.Data()[0].name = "A";  // a name outside the table's memory
    expectRefused("name elsewhere", "resource entry 0");
    image.Data()[0].name = name;
    // Readable, well-formed, but other bytes than the compiler summed: only the checksum tells.
    const unsigned char* first = image.Strings()[0].bytes;
    // Both pointers stay inside readable memory, so only the checksum can show that the bytes
    // changed.
    image.Strings()[0].bytes = image.Strings()[1].bytes;
    expectRefused("text swapped for another", "checksum");
    image.Strings()[0].bytes = first;
    // A null table is refused, and the restored table passes once more.
    EXPECT_FALSE(CheckResourceTable(nullptr, readable, reason));
    EXPECT_TRUE(CheckResourceTable(image.Table(), readable, reason)) << reason;
}

TEST(ResourceObjectLookups, WorkWithoutAndWithALibrary) {
    // No reader may be left installed from another test.
    ASSERT_EQ(ResourceObject, nullptr);
    EXPECT_EQ(GetResourceString(5), "");
    EXPECT_STREQ(ResException(15).what(), "ResourceObject is nil.  ResException failed.");
    {
        Library lib("text 15 Interval below one minute\n");
        // Building the Library makes its reader ResourceObject, and leaving the scope is expected
        // to reset it to null.
        EXPECT_EQ(ResourceObject, &lib.dll);
        EXPECT_EQ(GetResourceString(15), "Interval below one minute");
        EXPECT_EQ(GetResourceString(0), "");
        try {
            throw ResException(15);
        } catch (const Exception& e) {
            // The exception's message is the text looked up by its number.
            EXPECT_EQ(e.Message(), "Interval below one minute");
        }
    }
    EXPECT_EQ(ResourceObject, nullptr);
}

TEST(ResourceObjectLookups, ResourceNameOfCutsAtFirstUnderscore) {
    // Only the part before the first underscore is kept. A leading underscore gives "", and a name
    // without one is kept whole.
    EXPECT_EQ(ResourceNameOf("btConfigure_Email"), "btConfigure");
    EXPECT_EQ(ResourceNameOf("a_b_c"), "a");
    EXPECT_EQ(ResourceNameOf("_x"), "");
    EXPECT_EQ(ResourceNameOf("plain"), "plain");
}

}  // namespace
