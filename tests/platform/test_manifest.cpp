// The shipped language library against its manifest (resources/lang/manifest.txt), through the real loader,
// and the forms' components against the library.
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "platform/Localizer.h"
#include "platform/ResourceLoader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

using namespace quelvin;

namespace {

// SHIPPED_LANG_DIR and SOURCE_DIR come from the build, so these tests read the library and the
// manifest from the tree they were built from, not from the current folder.
std::string LibraryPath() {
    return std::string(SHIPPED_LANG_DIR) + "/uitext.dll";
}

// The argument kinds of a language library format pattern: "%[index:][-][width][.precision]type".
std::vector<std::string> FormatKinds(const std::string& text, bool& malformed) {
    // Returns the lowercased type letters in order of appearance. For example, "%s took %3.1f%%"
    // gives {"s", "f"}: the 's' follows a '%' directly, the "3.1" flags are skipped before 'f',
    // and "%%" is passed over. On a bad pattern it returns the kinds found so far and sets
    // malformed.
    std::vector<std::string> kinds;
    malformed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        ++i;
        // An escaped "%%" is skipped: the loop's own ++i then steps past the second '%', so it
        // never starts a pattern.
        if (i < text.size() && text[i] == '%') continue;
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-' ||
                                   text[i] == '.' || text[i] == ':' || text[i] == '*'))
            ++i;
        // A '%' at the very end, or one followed by a letter outside the list (such as "%q"),
        // marks the text malformed. Upper-case letters are accepted and lowered, so "%D" and "%d"
        // both give "d", matching the lowercase kinds in the manifest.
        if (i >= text.size() || std::string("dusefgnmpxDUSEFGNMPX").find(text[i]) == std::string::npos) {
            malformed = true;
            return kinds;
        }
        kinds.push_back(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])))));
    }
    return kinds;
}

// Holds one Entry per manifest line that has at least a kind and a name. Further words become
// args. The line field is the 1-based line in the file, used only to point failure messages at the
// right place.
struct Manifest {
    struct Entry {
        std::string kind;
        std::string name;
        std::vector<std::string> args;
        int line = 0;
    };
    std::vector<Entry> entries;
};

// If the file cannot be opened, getline fails at once and the manifest comes back empty; the
// caller's size assertion then fails rather than passing vacuously.
Manifest ReadManifest() {
    Manifest m;
    std::ifstream in(std::string(SOURCE_DIR) + "/resources/lang/manifest.txt");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything from '#' onward is dropped, so both whole-line and trailing comments vanish.
        // Lines left with fewer than two words are skipped, but number still counts them, so
        // reported line numbers match the file.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        Manifest::Entry e;
        if (!(words >> e.kind >> e.name)) continue;
        for (std::string w; words >> w;) e.args.push_back(w);
        e.line = number;
        m.entries.push_back(e);
    }
    return m;
}

}  // namespace

// Each manifest entry is checked by its kind: texts for presence and matching format arguments,
// lists for a minimum length, tables and layouts for a minimum read count, and bitmaps and icons
// for decodable PNG data. Any other kind fails.
TEST(Manifest, ShippedLibraryHasEverythingTheProgramAsksFor) {
    auto dll = LoadResourceDLL(LibraryPath());
    const Manifest manifest = ReadManifest();
    // More than 400 entries guards against an empty or truncated manifest letting the loop pass
    // with nothing checked.
    ASSERT_GT(manifest.entries.size(), 400u);
    std::set<std::string> seen;
    for (const auto& e : manifest.entries) {
        const std::string where = "manifest line " + std::to_string(e.line) + ": " + e.kind + " " + e.name;
        // Duplicates are keyed on kind and name together, so the same name may appear under two
        // different kinds.
        EXPECT_TRUE(seen.insert(e.kind + " " + e.name).second) << where << " listed twice";
        if (e.kind == "text") {
            // A text entry's name is its string number; a non-numeric name makes stoi throw, which
            // fails the test.
            const int number = std::stoi(e.name);
            const auto& strings = dll->Table();
            bool exists = false;
            // Presence is checked by a linear scan of the raw table's numbers rather than by what
            // GetString returns.
            for (uint32_t i = 0; i < strings.string_count; ++i)
                exists = exists || strings.strings[i].number == static_cast<uint32_t>(number);
            EXPECT_TRUE(exists) << where << " is missing";
            const std::string text = dll->GetString(number);
            if (!e.args.empty() && e.args[0] == "%") continue;  // holds "%" as data, never formatted
            bool malformed = false;
            const auto kinds = FormatKinds(text, malformed);
            EXPECT_FALSE(malformed) << where << ": " << text;
            // The pattern's kinds must equal the manifest's args in count and order; an entry
            // "text N s d" needs a text whose patterns are "%s" then "%d".
            EXPECT_EQ(kinds, e.args) << where << ": " << text;
            // The program's own formatter takes the text with arguments of these kinds without complaint.
            std::vector<FormatArg> args;
            // One sample argument per kind: a string for "s", 12.5 for "f", and the integer 7 for
            // every other kind.
            for (const std::string& kind : e.args) {
                if (kind == "s")
                    args.emplace_back("word");
                else if (kind == "f")
                    args.emplace_back(12.5);
                else
                    args.emplace_back(7);
            }
            int mismatches = 0;
            // The handler captures the local mismatches by reference, so it is cleared straight
            // after Format; left installed, later formatting would write through a dangling
            // reference.
            SetFormatMismatchHandler([&](std::string_view) { ++mismatches; });
            Format(text, std::span<const FormatArg>(args), DefaultFormatSettings());
            SetFormatMismatchHandler({});
            EXPECT_EQ(mismatches, 0) << where << ": " << text;
        } else if (e.kind == "list") {
            const auto lines = dll->GetLines(e.name);
            // A list needs at least as many lines as its first argument, or at least one line when
            // no argument is given.
            const size_t least = e.args.empty() ? 1 : std::stoul(e.args[0]);
            EXPECT_GE(lines.size(), least) << where;
        } else if (e.kind == "table") {
            std::array<int16_t, 64> values{};
            // The count ReadInt16Table returns must reach the number the manifest gives.
            const int wanted = std::stoi(e.args.at(0));
            EXPECT_GE(dll->ReadInt16Table(e.name, values, wanted - 1, wanted), wanted) << where;
        } else if (e.kind == "layout") {
            // The buffer is sized by the first argument; at least the second argument's count of
            // items (default 1) must be read into it.
            std::vector<TTextRec> items(static_cast<size_t>(std::stoi(e.args.at(0))));
            const int least = e.args.size() > 1 ? std::stoi(e.args[1]) : 1;
            EXPECT_GE(dll->ReadTextLayout(e.name, items), least) << where;
        } else if (e.kind == "bitmap" || e.kind == "icon") {
            const ResourceBytes bytes =
                e.kind == "bitmap" ? dll->BitmapBytes(e.name) : dll->IconBytes(e.name);
            QImage image;
            EXPECT_TRUE(image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "PNG")) << where;
            // A strip holds its images side by side, each as wide as it is high.
            if (!image.isNull() && !e.args.empty()) {
                // For a strip of N square images, width must be N times height; for example, 4
                // images 16 pixels high must be 64 wide.
                EXPECT_EQ(image.width(), std::stoi(e.args[0]) * image.height()) << where;
            }
        } else {
            // An unknown kind fails, so a misspelt kind in the manifest cannot silently skip its
            // checks.
            ADD_FAILURE() << where << ": unknown kind";
        }
    }
}

TEST(Manifest, FixedTextsHoldTheirValues) {
    auto dll = LoadResourceDLL(LibraryPath());
    EXPECT_EQ(dll->GetString(2), "3.4.2");
    const std::string lowest = dll->GetString(404);
    ASSERT_FALSE(lowest.empty());
    // Text 404 is '$' followed by hexadecimal digits whose value must be 535, i.e. "$217".
    ASSERT_EQ(lowest[0], '$');
    EXPECT_EQ(std::stoi(lowest.substr(1), nullptr, 16), 535);
    const std::string classifierTemplate = dll->GetString(452);
    std::vector<std::string> lines;
    std::string cur;
    // Splits on CRLF only: ++i steps over the '\n', and a lone '\n' stays inside its line. The
    // final push keeps the last piece, so 11 separators give 12 lines, and an empty first line
    // means the text begins with CRLF.
    for (size_t i = 0; i < classifierTemplate.size(); ++i) {
        if (classifierTemplate.compare(i, 2, "\r\n") == 0) {
            lines.push_back(cur);
            cur.clear();
            ++i;
        } else {
            cur.push_back(classifierTemplate[i]);
        }
    }
    lines.push_back(cur);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[4], "%s %s SYS and DIA pressure (%%d/%%d mmHg)");
    EXPECT_EQ(lines[11], "%s dip is %.1f%% SYS and %.1f%% DIA, %s");
    EXPECT_NE(dll->GetString(1), "");
    EXPECT_EQ(dll->GetString(153), "mm/dd/yyyy");
    EXPECT_EQ(dll->GetString(177), "Quelvin 1.7\r\nQuelvin 1.7x");
    const std::string stem = dll->GetString(225);
    EXPECT_EQ(stem.find_first_of("/:"), std::string::npos);
    const std::set<std::string> formats = {dll->GetString(191), dll->GetString(408), dll->GetString(469)};
    // The set has size 3 only if the three texts are pairwise different.
    EXPECT_EQ(formats.size(), 3u);
}

// The program-study dialogs read the schedule lists by position and the pressure list's text as a number.
TEST(Manifest, ProgramStudyListsHoldTheItemsTheDialogsRead) {
    auto dll = LoadResourceDLL(LibraryPath());
    const auto hours = dll->GetLines("lbScheduleHour");
    ASSERT_EQ(hours.size(), 49u);
    EXPECT_EQ(hours[0], "none");
    EXPECT_EQ(hours[1], "00:00");
    EXPECT_EQ(hours[2], "00:30");
    EXPECT_EQ(hours[15], "07:00");
    EXPECT_EQ(hours[48], "23:30");
    // Item i (i ≥ 1) is the half-hour slot (i-1)/2 hours. For example, i = 15 gives 7 with i odd,
    // "07:00", and i = 48 gives 23 with i even, "23:30". The % 100u bounds the value so the
    // formatted "NN:NN" plus its terminator always fits the 8-byte buffer.
    for (size_t i = 1; i < hours.size(); ++i) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "%02u:%s", static_cast<unsigned>((i - 1) / 2) % 100u,
                      i % 2 == 0 ? "30" : "00");
        EXPECT_EQ(hours[i], expected) << i;
    }
    const auto intervals = dll->GetLines("lbScheduleInterval");
    const std::vector<std::string> minutes = {"5", "10", "15", "20", "30", "45", "60", "90", "120"};
    ASSERT_EQ(intervals.size(), 10u);
    EXPECT_EQ(intervals[0], "none");
    for (size_t i = 1; i < intervals.size(); ++i) {
        // Only the text before the first space is compared, so "45 min" matches "45"; an item with
        // no space is compared whole.
        EXPECT_EQ(intervals[i].substr(0, intervals[i].find(' ')), minutes[i - 1]) << i;
    }
    EXPECT_EQ(dll->GetLines("lbDisabledEnabled").size(), 2u);
    const auto pressures = dll->GetLines("comboMaxPressure");
    for (const std::string& item : pressures) {
        int32_t value = 0;
        EXPECT_TRUE(TryStrToInt(item, value)) << item;
    }
    EXPECT_NE(std::find(pressures.begin(), pressures.end(), "220"), pressures.end());

    // The first generation's pressures and test lengths are read as whole numbers too; the monitor holds a
    // pressure of 50-305 mmHg.
    const auto m1Pressures = dll->GetLines("comboM1MaxPressure");
    for (const std::string& item : m1Pressures) {
        int32_t value = 0;
        // ASSERT stops at the first non-numeric item, since the range checks after it would
        // compare an unset value.
        ASSERT_TRUE(TryStrToInt(item, value)) << item;
        EXPECT_GE(value, 50) << item;
        EXPECT_LE(value, 305) << item;
    }
    EXPECT_NE(std::find(m1Pressures.begin(), m1Pressures.end(), "220"), m1Pressures.end());
    const auto durations = dll->GetLines("comboDuration");
    for (const std::string& item : durations) {
        int32_t value = 0;
        ASSERT_TRUE(TryStrToInt(item, value)) << item;
        EXPECT_GT(value, 0) << item;
    }
    EXPECT_NE(std::find(durations.begin(), durations.end(), "24"), durations.end());
}

// Every component of a form whose rule replaces its text or items has its list in the library.
TEST(Manifest, FormsFindTheirResources) {
    auto dll = LoadResourceDLL(LibraryPath());
    // The forms sit beside their code in the folders of the program's windows.
    QStringList formFiles;
    for (const char* folder : {"/ui", "/monitor", "/graphs", "/report"}) {
        QDirIterator it(QString::fromStdString(std::string(SOURCE_DIR) + folder), {"*.ui"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) formFiles << it.next();
    }
    // The count is pinned, so adding or removing a form file in these folders means changing this
    // number.
    ASSERT_EQ(formFiles.size(), 37);
    // A tab widget's pages have lists; the localiser has no rule for the tab widget itself.
    static const std::set<QString> kNoList = {
        "QLabel",         "TLabel",   "QLineEdit",     "TEdit",     "TImage",    "TFrame",    "QToolBar",
        "TSpeedBar",      "QMenuBar", "QStatusBar",    "QWidget",   "QFrame",    "QSplitter", "QScrollArea",
        "QStackedWidget", "QSpinBox", "QDateTimeEdit", "QDateEdit", "QTimeEdit", "QTabWidget"};
    // A frame class that the localiser knows: its own caption is left alone, its components have lists.
    static const std::set<QString> kFrames = {"quelvin::TfrmMedications"};
    // Each .ui file is walked with a stack of open widget and action elements. The last <property>
    // name is remembered, and a string, bool or number value is applied to the innermost open item
    // when that property is kind, setByCode or tag.
    for (const QString& file : formFiles) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        struct Item {
            QString cls, name, kind, parentCls;
            bool byCode = false;
            int tag = 0;
        };
        std::vector<Item> stack;
        std::vector<Item> done;
        QString property;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const auto n = xml.name();
                if (n == QLatin1String("widget") || n == QLatin1String("action")) {
                    Item it;
                    it.cls =
                        n == QLatin1String("action") ? "QAction" : xml.attributes().value("class").toString();
                    it.name = xml.attributes().value("name").toString();
                    // The enclosing element's class is recorded so that a QWidget directly inside
                    // a QTabWidget can later be recognised as a tab page.
                    it.parentCls = stack.empty() ? QString() : stack.back().cls;
                    stack.push_back(it);
                } else if (n == QLatin1String("property")) {
                    property = xml.attributes().value("name").toString();
                } else if (n == QLatin1String("attribute")) {
                    property.clear();  // a header's "<bool>" after "setByCode" is no value of it
                } else if (!stack.empty() && (n == QLatin1String("string") || n == QLatin1String("bool") ||
                                              n == QLatin1String("number"))) {
                    const QString v = xml.readElementText();
                    if (property == "kind") stack.back().kind = v;
                    if (property == "setByCode") stack.back().byCode = v == "true";
                    if (property == "tag") stack.back().tag = v.toInt();
                }
            } else if (xml.isEndElement() &&
                       (xml.name() == QLatin1String("widget") || xml.name() == QLatin1String("action"))) {
                // Items are finished in closing order, children before their parents; the order of
                // done does not matter to the checks below.
                done.push_back(stack.back());
                stack.pop_back();
            }
        }
        ASSERT_FALSE(xml.hasError()) << file.toStdString();
        for (const Item& it : done) {
            // A "kind" property, when present, takes the place of the class for choosing the rule.
            const QString kind = it.kind.isEmpty() ? it.cls : it.kind;
            const bool tabPage = it.cls == "QWidget" && it.parentCls == "QTabWidget";
            // Skipped: items set by code, unnamed items, known frame classes, and classes without
            // lists. A QWidget page of a tab widget is not skipped.
            if (it.byCode || it.name.isEmpty() || kFrames.count(kind) || (kNoList.count(kind) && !tabPage))
                continue;
            std::string r = ResourceNameOf(it.name.toStdString());
            // Grids look up their column list under the resource name plus "Cols", with the tag
            // appended when it is positive. For example, tag 2 gives r + "Cols2" and tag 0 gives r
            // + "Cols".
            if (kind == "QTableWidget" || kind == "TAdvStringGrid")
                r += "Cols" + (it.tag > 0 ? std::to_string(it.tag) : std::string());
            EXPECT_FALSE(dll->GetLines(r).empty()) << file.toStdString() << ": " << it.name.toStdString()
                                                   << " (" << kind.toStdString() << ") has no list " << r;
        }
    }
}
