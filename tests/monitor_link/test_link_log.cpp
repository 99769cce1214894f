// The library log: which lines each debug flag word writes, the line form, and that writing a line never
// fails a call.

#include "LinkBench.h"

#include "monitor_link/WireFrame.h"

#include <regex>
#include <sstream>

namespace {

using namespace linktest;

// Splits log text into lines that each keep their trailing CR LF, so the form regexes can require
// "\r\n$". Empty text gives no lines. For example "a\r\nb" gives {"a\r\n", "b"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));  // a line without CR LF: fails the form check
            break;
        }
        // The +2 keeps the CR LF inside the line and steps past it. A text that ends in CR LF
        // leaves start equal to the size, so no empty last line is pushed.
        lines.push_back(text.substr(start, end + 2 - start));
        start = end + 2;
    }
    return lines;
}

// The tag sits at offset 9, after the eight-character "hh:mm:ss" stamp and a space; lines of 13
// characters or fewer are skipped. For example "12:00:00 USR hello\r\n" adds "USR ", and each tag
// keeps a trailing space to match the case strings.
std::string TagsOf(const std::string& text) {
    std::string tags;
    for (const auto& line : Lines(text)) {
        if (line.size() > 13) tags += line.substr(9, 3) + " ";
    }
    return tags;
}

class LinkLog : public LinkTest {
protected:
    // One count query answered with 300 readings, and one user line.
    std::string RunWithFlags(uint16_t flags) {
        // The argument is the baud, as in WithRule below; 0 is used here.
        auto& bench = Bench(0);
        bench.Device.State().Readings.resize(300);
        m2link::SetDebugMode(flags, &bench.Link);
        // The answer must be 300 under every flag word, so logging never changes what a call
        // returns.
        EXPECT_EQ(bench.Link.ReadReadingCount(), 300);
        m2link::WriteUserLine("hello");
        return LogText();
    }
};

TEST_F(LinkLog, FlagsChooseTheLines) {
    struct Case {
        uint16_t flags;
        const char* tags;
    } cases[] = {
        {0x00, "USR "},
        {0x10, "OUT OUT USR "},
        {0x27, "USR "},
        {0x01, "OUT RAW OUT RAW USR "},
        {0x02, "OUT PKT OUT PKT USR "},
        {0x04, "INF OUT OUT USR "},
    };
    for (const auto& c : cases) {
        // The log is log.txt in the working directory, which the unwritable-log test also relies
        // on. Removing it gives each case only its own lines.
        std::filesystem::remove("log.txt");
        EXPECT_EQ(TagsOf(RunWithFlags(c.flags)), c.tags) << "flags " << c.flags;
    }
}

TEST_F(LinkLog, LinesHaveTheirFormAndUpperCaseHex) {
    // 0x1F sets every bit the table gives a tag for (0x01 RAW, 0x02 PKT, 0x04 INF, 0x10 OUT), plus
    // 0x08.
    const std::string text = RunWithFlags(0x1F);
    const std::regex form(R"(^\d\d:\d\d:\d\d (RAW|PKT|INF|OUT|USR) .*\r\n$)");
    const auto lines = Lines(text);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, form)) << line;
    EXPECT_NE(text.find(" OUT 3A3404008E\r\n"), std::string::npos);
    EXPECT_NE(text.find(" RAW 3E044B73\r\n"), std::string::npos);
    EXPECT_NE(text.find(" PKT 4B\r\n"), std::string::npos);
    EXPECT_NE(text.find(" INF Debug mode set to: 0x001f\r\n"), std::string::npos);
    EXPECT_NE(text.find(" INF WHND: 1  Msg: 1025  wParam: 100 lParam: 75  Result: 0\r\n"), std::string::npos);
    EXPECT_NE(text.find(" USR hello\r\n"), std::string::npos);
}

TEST_F(LinkLog, DebugWritesItsLineOnlyUnderTheNewWord) {
    m2link::TMerlo2* none = nullptr;
    // Only the first of these three calls writes a line. Going from 4 to 0 writes nothing, so the
    // line depends on the new word and not on the old one.
    m2link::SetDebugMode(4, none);
    m2link::SetDebugMode(0, none);
    m2link::SetDebugMode(0x24, none);
    const auto lines = Lines(LogText());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" INF Debug mode set to: 0x0004\r\n"), std::string::npos);

    auto& bench = Bench();
    // Bit 0x08 turns on the link's notify-debug switch, and a word without that bit turns it off.
    m2link::SetDebugMode(8, &bench.Link);
    EXPECT_TRUE(bench.Link.GetNotifyDebug());
    m2link::SetDebugMode(0, &bench.Link);
    EXPECT_FALSE(bench.Link.GetNotifyDebug());
}

TEST_F(LinkLog, AnUnwritableLogFailsNothing) {
    std::filesystem::create_directory("log.txt");
    // The open failure shows up only as a stderr message, while the calls below still succeed.
    testing::internal::CaptureStderr();
    auto& bench = Bench();
    m2link::SetDebugMode(0x17, &bench.Link);
    m2link::WriteUserLine("lost");
    // The count query still answers, giving 0 on this bench, although none of its lines can be
    // logged.
    EXPECT_EQ(bench.Link.ReadReadingCount(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Logfile - IOResult = 21"), std::string::npos) << err;  // EISDIR
}

// Two threads each write 1000 lines of 60 equal characters. Every line must arrive whole and none
// may be lost, which gives 2000 lines.
TEST_F(LinkLog, LinesFromTwoThreadsStayWhole) {
    auto writer = [](char c) {
        const std::string text(60, c);
        for (int i = 0; i < 1000; ++i) m2link::WriteUserLine(text);
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    const auto lines = Lines(LogText());
    ASSERT_EQ(lines.size(), 2000u);
    // The pattern a{60}|b{60} rejects any line that mixes the two writers' characters.
    const std::regex whole(R"(^\d\d:\d\d:\d\d USR (a{60}|b{60})\r\n$)");
    for (const auto& line : lines) ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

}  // namespace
