/*
 * Tests the file checksum of study files. It is the usual CRC-32 taken over the text of each line
 * without its line end. Any line holding "FileCRC=" is skipped, and only the first length mod
 * 65536 bytes of each line count. The same value must come from a file on disk, from a list of
 * lines and from text in memory. Opening a study file compares the value against its stored
 * FileCRC key. An ini document held in a batch must already give the CRC of the file it will
 * commit.
 */
#include "core/ini/IniFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/TextCRC32.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "core/text/Lines.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::readBytes;
using testsupport::TempDir;

namespace {

// 0b0c8683 is the CRC of every line here except the FileCRC line itself.
const std::vector<std::string> kFixture = {
    "[QUELVIN PRO]",
    "Signature=Format 2",
    "FileCRC=0b0c8683",
    "",
    "[TEST 1]",
    "Count=1[0001]",
    "1=007850465D0A1E060F050000000052[0001]",
    "TestBeginDate=06/15/2005 10:30[0001]",
    "TestEndDate=06/15/2005 10:30[0001]",
};

// Puts `end` between lines only, with none after the last, so callers add a trailing end when they
// want one.
std::string Join(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? end : "") + lines[i];
    return text;
}

// Reflected CRC-32 with polynomial 0xEDB88320, starting from all ones and inverted at the end. It
// works one bit at a time, to check the table-driven Crc32 against it.
uint32_t BitwiseCrc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= static_cast<unsigned char>(ch);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

TEST(TextCRC32, CheckValueAndTableAgreeWithTheBitwiseDefinition) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    std::mt19937 random(7);
    std::string data;
    // Lengths 0 to 99 of random bytes, the empty string included, catch disagreement at any table
    // index.
    for (std::size_t length = 0; length < 100; ++length) {
        EXPECT_EQ(Crc32(data), BitwiseCrc32(data)) << length;
        data += static_cast<char>(random());
    }
    TempDir dir;
    EXPECT_EQ(CalcTextCRC32(dir.write("check", "123456789")), 0xCBF43926u);
}

TEST(TextCRC32, FixtureFromFileAndFromLinesAgree) {
    TempDir dir;
    EXPECT_EQ(CalcTextCRC32(dir.write("a.qvp", Join(kFixture, "\r\n"))), 0x0b0c8683u);
    // CR LF, LF and a trailing newline all give one value because line ends are never counted.
    EXPECT_EQ(CalcTextCRC32(dir.write("b.qvp", Join(kFixture, "\n") + "\n")), 0x0b0c8683u);
    EXPECT_EQ(CalcTextCRC32(kFixture), 0x0b0c8683u);
}

TEST(TextCRC32, OnlyTheFirstLengthMod65536BytesOfALineCount) {
    const std::string longLine = std::string(65536, 'x') + "abc";
    // 65536 + 3 bytes mod 65536 leaves 3, so only "xxx" is counted.
    EXPECT_EQ(CalcTextCRC32(std::vector<std::string>{longLine}), Crc32("xxx"));
}

// About 200 KB of lines, so that the counted bytes cross the buffer the CRC gathers them in several times,
// with a skipped line among them and lines at and past the 65535-byte cut. The value is zlib.crc32 of the
// counted bytes, worked out apart from this code.
TEST(TextCRC32, ManyLinesAcrossTheGatheringBufferGiveTheCrcOfTheirCountedBytes) {
    std::vector<std::string> lines;
    for (uint64_t i = 0; i < 3000; ++i) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08llX",
                      static_cast<unsigned long long>(i * 2654435761u % 4294967296u));
        std::string line = std::to_string(i) + "=";
        for (int k = 0; k < 5; ++k) line += hex;
        lines.push_back(line);
    }
    // The FileCRC line adds nothing to the expected value.
    lines.insert(lines.begin() + 1500, "FileCRC=DEADBEEF");
    // 2 + 65533 = 65535 bytes, so this line counts whole. The "M=" line is 65538 bytes, so only
    // its first 2 bytes count.
    lines.push_back("L=" + std::string(65533, 'x'));
    lines.push_back("M=" + std::string(65536, 'y'));
    EXPECT_EQ(CalcTextCRC32(lines), 0x26ed61c5u);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    EXPECT_EQ(CalcTextCRC32Bytes(text), 0x26ed61c5u);
}

// The mark is the exact, case-sensitive text "FileCRC=" anywhere in a line. Near misses such as
// "FileCRc=" or "F=ileCRC=" are counted.
TEST(TextCRC32, ALineThatHoldsTheMarkAnywhereIsLeftOut) {
    struct Case {
        std::string line;
        bool left;  // out of the CRC
    };
    const Case cases[] = {
        {"FileCRC=", true},
        {"FileCRC=12345678", true},
        {"a=b FileCRC=x", true},
        {"==FileCRC==", true},
        {"x=FileCRC=", true},
        {"ileCRC=1", false},
        {"FileCRC 1", false},
        {"FileCRc=1", false},
        {"FFileCR=C=", false},
        {"F=ileCRC=", false},
        {"=", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = {"a=1", c.line, "b=2"};
        // Lines are counted with nothing between them, so the expected CRC is of the lines simply
        // joined.
        EXPECT_EQ(CalcTextCRC32(lines), Crc32(c.left ? "a=1b=2" : "a=1" + c.line + "b=2")) << c.line;
        EXPECT_EQ(CalcTextCRC32Bytes("a=1\r\n" + c.line + "\r\nb=2\r\n"), CalcTextCRC32(lines)) << c.line;
    }
}

// The CRC of a text held in memory finds the lines to leave out by searching the whole text: it must leave
// out exactly the lines that hold the mark, wherever the mark lies in them, as the CRC fed line by line does.
TEST(TextCRC32, TheTextsCrcLeavesOutExactlyTheLinesThatHoldTheMark) {
    // These texts mix CR LF and LF ends, put the mark at a line's start, middle and end, and
    // include texts with no final line end, a mark split across two lines, and empty text.
    const std::string texts[] = {
        "FileCRC=1\nA=1\n",
        "A=1\nFileCRC=1",
        "A=1\r\nFileCRC=1\r\nFileCRC=2\r\nB=2\r\n",
        "A=FileCRC=FileCRC=\nB=2\n",
        "Note=see FileCRC=x here\nFileCRC\n=1\nFileCRC\r=1\nC=FileCRC\n",
        "A=1\nFileCRC=\rB=2\r\nC=3",
        "FileCRC",
        "\n\nFileCRC=\n\n",
        "",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(CalcTextCRC32Bytes(text), CalcTextCRC32(SplitLines(text))) << text;
        std::string counted;
        for (const std::string& line : SplitLines(text))
            if (line.find("FileCRC=") == std::string::npos) counted += line;
        // The in-memory CRC must equal the bitwise CRC of the kept lines joined without ends, so
        // the mark search over the whole text must not skip a neighbouring line.
        EXPECT_EQ(CalcTextCRC32Bytes(text), BitwiseCrc32(counted)) << text;
    }
}

TEST(TextCRC32, AnUnreadableFileRaisesWithTheErrorNumber) {
    TempDir dir;
    try {
        CalcTextCRC32(dir.file("missing.qvp"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // 2 is the errno for a missing file on Linux, and 21 below is the errno for a folder.
        EXPECT_STREQ(e.what(), "CalcTextCRC32 - IOResult = 2");
    }
    try {
        CalcTextCRC32(dir.path().string());  // a folder opens but cannot be read
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "CalcTextCRC32 - IOResult = 21");
    }
    TQuelvinProFile file;
    file.Open(dir.file("missing.qvp"));
    // Through the study file, a missing file gives a CRC of 0 instead of an exception.
    EXPECT_EQ(file.CalcFileCRC(), 0u);
}

TEST(TextCRC32, OpeningChecksTheStoredCrc) {
    enum class Outcome { Clean, CrcError, ConvertError };
    struct Case {
        const char* change;
        std::string content;
        Outcome outcome;
    };
    auto with = [](auto edit) {
        std::vector<std::string> lines = kFixture;
        edit(lines);
        return Join(lines, "\r\n");
    };
    // A file whose CRC has the top bit set, to show that the comparison is unsigned.
    std::vector<std::string> high = kFixture;
    // Editing Count changes the CRC; the new value is written back as 8 lowercase hex digits so
    // the file stays valid.
    high[5] = "Count=2[0001]";
    const uint32_t highCrc = CalcTextCRC32(high);
    high[2] = "FileCRC=" + Format("%8.8x", {highCrc});
    const std::vector<Case> cases = {
        {"as written", Join(kFixture, "\r\n"), Outcome::Clean},
        {"LF line ends", Join(kFixture, "\n"), Outcome::Clean},
        {"blank line removed", with([](auto& l) { l.erase(l.begin() + 3); }), Outcome::Clean},
        {"FileCRC line moved", with([](auto& l) {
             l.erase(l.begin() + 2);
             l.push_back("FileCRC=0b0c8683");
         }),
         Outcome::Clean},
        {"value edited", with([](auto& l) { l[5] = "Count=2[0001]"; }), Outcome::CrcError},
        {"key appended", with([](auto& l) { l.push_back("Extra=1"); }), Outcome::CrcError},
        {"check off by zero", with([](auto& l) {
             l[2] = "FileCRC=00000000";
             l.push_back("Extra=1");
         }),
         Outcome::Clean},
        {"check off by deletion", with([](auto& l) {
             l.erase(l.begin() + 2);
             l.push_back("Extra=1");
         }),
         Outcome::Clean},
        {"FileCRC= inside a comment", with([](auto& l) { l.push_back("C1=see FileCRC=1234[0001]"); }),
         Outcome::Clean},
        {"not hex", with([](auto& l) { l[2] = "FileCRC=0b0c86g3"; }), Outcome::ConvertError},
    };
    // The unsigned case only means something if the edited file's CRC is 0x80000000 or more.
    ASSERT_GE(highCrc, 0x80000000u) << "pick another edit for the unsigned case";

    TempDir dir;
    std::vector<Case> all = cases;
    all.push_back({"top bit set", Join(high, "\r\n"), Outcome::Clean});
    for (const Case& c : all) {
        const std::string path = dir.write("study.qvp", c.content);
        TQuelvinProFile file;
        switch (c.outcome) {
            case Outcome::Clean:
                EXPECT_NO_THROW(file.Open(path)) << c.change;
                break;
            case Outcome::CrcError:
                try {
                    file.Open(path);
                    ADD_FAILURE() << c.change << ": no CRC error";
                } catch (const ECRCError& e) {
                    // The stored value is shown padded with a space rather than a zero.
                    EXPECT_EQ(std::string(e.what()).substr(0, 20), "CRC Error:  b0c8683 ") << c.change;
                    EXPECT_EQ(e.Stored, 0x0b0c8683u);
                    EXPECT_EQ(e.Computed, CalcTextCRC32(path));
                }
                // The CRC error is raised after the file is opened, so it stays open and its
                // header can still be read.
                EXPECT_TRUE(file.IsOpen()) << c.change;
                EXPECT_EQ(file.GetSignature(), "Format 2") << c.change;
                break;
            case Outcome::ConvertError:
                EXPECT_THROW(file.Open(path), EConvertError) << c.change;
                break;
        }
    }
}

TEST(TextCRC32, TheDocumentBeforeItsCommitHasTheCrcOfTheCommittedFile) {
    TempDir dir;
    // The file is written with LF ends, while the commit writes CR LF, so the test also shows that
    // line ends do not change the CRC.
    const std::string path = dir.write("study.qvp", Join(kFixture, "\n"));  // LF: the commit writes CR LF
    TIniFile ini(path);
    uint32_t before = 0;
    {
        // Until the batch ends, the writes stay in memory only, so the file on disk still has its
        // old CRC.
        IniBatch batch(ini);
        ini.WriteString("TEST 1", "C1", "a comment[0001]");
        ini.WriteString("TEST 2", "Count", "0[0002]");
        // RawLines gives the document's lines as they will be committed, and their CRC must equal
        // the file's CRC after the batch closes.
        before = CalcTextCRC32(ini.Document().RawLines(path));
        EXPECT_NE(before, CalcTextCRC32(path));
    }
    EXPECT_NE(readBytes(path).find("\r\n"), std::string::npos);
    EXPECT_EQ(before, CalcTextCRC32(path));
}

}  // namespace
