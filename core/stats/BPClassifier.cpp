/*
 * Builds the interpretive summary text from mean pressures, reading counts and first-hour maxima,
 * which it asks for through three optional events; an event that is unset or throws counts as 0.
 * Classify rounds a mean and compares it with fixed limits for each guideline. DescribePeriod
 * turns the classes of a Sys/Dia pair into one line by formatting a template pattern twice, first
 * with words and then with numbers. GetInterpretation joins the guideline line, the three period
 * lines, the optional white-coat line and the dip line. The template always holds at least twelve
 * lines, and Line relies on that.
 */
#include "core/stats/BPClassifier.h"

#include "core/runtime/Log.h"
#include "core/text/Format.h"
#include "core/text/Lines.h"
#include "core/text/SysUtils.h"

#include <array>

namespace quelvin {

// The one classifier the program shares; it starts with the built-in template and no events
// assigned.
TBPClassifier BPClassifier;

namespace {

// A pattern that contains "%%d" is formatted twice: the first pass fills its %s words and leaves
// "%d", which the second pass fills with numbers.
constexpr std::array<const char*, TBPClassifier::TemplateLineCount> kBuiltInLines = {
    "",
    "The minimum requirement of 14 daytime measurements and 7 night time measurements for data "
    "interpretation "
    "was not met.  ABPM should be repeated",
    "Based upon JNC 7 and AHA recommendations, the ABPM data suggests",
    "Based upon ESH and AHA recommendations, the ABPM data suggests",
    "%s %s SYS and DIA pressure (%%d/%%d mmHg)",
    "%s SYS and DIA hypertension (%%d/%%d mmHg)",
    "%s %s SYS pressure (%%d mmHg)",
    "%s SYS hypertension (%%d mmHg)",
    "with %s DIA pressure (%%d mmHg)",
    "with %s DIA hypertension (%%d mmHg)",
    "1st hour max (%d/%d mmHg) and available literature suggest white coat syndrome.",
    "%s dip is %.1f%% SYS and %.1f%% DIA, %s",
};

// Limits by mean index (24-hour Sys, Dia, awake Sys, Dia, asleep Sys, Dia).
constexpr std::array<int64_t, 6> kGuideline1Normal = {130, 80, 136, 86, 121, 76};   // normal below
// Guideline 2 has three bands: below optimal, then up to and including normal, then hypertension.
constexpr std::array<int64_t, 6> kGuideline2Optimal = {125, 75, 130, 80, 115, 65};  // optimal below
constexpr std::array<int64_t, 6> kGuideline2Normal = {129, 79, 134, 84, 119, 69};   // normal at most

constexpr const char* kLineBreak = "\r\n";

// A word that goes into a pattern which is formatted again keeps its "%" literal.
std::string DoublePercent(const std::string& word) {
    std::string doubled;
    for (char c : word) {
        doubled += c;
        if (c == '%') doubled += '%';
    }
    return doubled;
}

// Calls the event with the sender and the arguments; an empty event or any exception gives T{},
// which is 0 for the numeric types used here.
template <typename T, typename Event, typename... Args>
T Ask(const Event& event, TBPClassifier& sender, Args... args) {
    if (!event) return T{};
    try {
        return event(sender, args...);
    } catch (...) {
        return T{};
    }
}

}  // namespace

const std::string& TBPClassifier::BuiltInTemplate() {
    // Joined on the first call and then kept for the life of the program.
    static const std::string text = [] {
        std::string joined;
        for (std::size_t i = 0; i < kBuiltInLines.size(); ++i) {
            if (i > 0) joined += kLineBreak;
            joined += kBuiltInLines[i];
        }
        return joined;
    }();
    return text;
}

TBPClassifier::TBPClassifier() : template_(kBuiltInLines.begin(), kBuiltInLines.end()) {}

void TBPClassifier::SetTemplate(const std::string& text) {
    template_ = SplitLines(text, FinalCr::EndsLine);
    const std::size_t given = template_.size();
    if (given >= kBuiltInLines.size()) return;
    for (std::size_t i = given; i < kBuiltInLines.size(); ++i) template_.emplace_back(kBuiltInLines[i]);
    LogInfo(Format("Interpretation template has %d lines; built-in lines %d to %d used",
                   {static_cast<int>(given), static_cast<int>(given), TemplateLineCount - 1}));
}

// Has no bounds check and relies on the template holding at least TemplateLineCount lines, which
// the constructor and SetTemplate both ensure.
const std::string& TBPClassifier::Line(int number) const {
    return template_[static_cast<std::size_t>(number)];
}

double TBPClassifier::GetMean(int meanIndex) {
    return Ask<double>(OnGetMean, *this, meanIndex);
}
int32_t TBPClassifier::GetAwakeCount() {
    return Ask<int32_t>(OnGetCount, *this, true);
}
int32_t TBPClassifier::GetAsleepCount() {
    return Ask<int32_t>(OnGetCount, *this, false);
}
int32_t TBPClassifier::GetFirstHourMaxSys() {
    return Ask<int32_t>(OnGetFirstHourMax, *this, true);
}
int32_t TBPClassifier::GetFirstHourMaxDia() {
    return Ask<int32_t>(OnGetFirstHourMax, *this, false);
}

double TBPClassifier::Dip(int awakeIndex) {
    const double awake = GetMean(awakeIndex);
    // The negated test also returns 0 when the awake mean is NaN.
    if (!(awake > 0)) return 0;
    // The asleep mean sits two indexes after the awake one: awake Sys 140 and asleep Sys 126 give
    // 14 (percent).
    return (awake - GetMean(awakeIndex + 2)) * 100 / awake;
}

double TBPClassifier::GetSysDip() {
    return Dip(2);
}
double TBPClassifier::GetDiaDip() {
    return Dip(3);
}

int TBPClassifier::Classify(int meanIndex) {
    if (meanIndex < 0 || meanIndex > 5) return clNone;
    const auto i = static_cast<std::size_t>(meanIndex);
    if (Guideline != 1 && Guideline != 2) return clNone;
    // Rounded half to even before the comparison: under guideline 2 an awake Sys mean of 130.5
    // becomes 130, which is not below 130 but is at most 134, so normal.
    const int64_t m = RoundHalfEven(GetMean(meanIndex));
    // Under guideline 1 an awake Sys mean of 135.6 rounds to 136, which is not below 136, so
    // hypertension.
    if (Guideline == 1) return m < kGuideline1Normal[i] ? clNormal : clHypertension;
    if (m < kGuideline2Optimal[i]) return clOptimal;
    return m <= kGuideline2Normal[i] ? clNormal : clHypertension;
}

bool TBPClassifier::IsValidStudy() {
    return GetAwakeCount() >= 14 && GetAsleepCount() >= 7;
}

bool TBPClassifier::IsDipper() {
    return GetSysDip() >= 10 || GetDiaDip() >= 10;
}

bool TBPClassifier::IsWhiteCoat() {
    // The white-coat case needs a high first hour (Sys above 139 or Dia above 89) together with
    // awake means that round below 135 and 85.
    return (GetFirstHourMaxSys() > 139 || GetFirstHourMaxDia() > 89) && RoundHalfEven(GetMean(2)) < 135 &&
           RoundHalfEven(GetMean(3)) < 85;
}

const std::string& TBPClassifier::ClassWord(int cls) const {
    switch (cls) {
        case clOptimal:
            return OptimalWord;
        case clNormal:
            return NormalWord;
        case clHypertension:
            return HypertensionWord;
        default: {
            // clNone and any unknown class give an empty word.
            static const std::string none;
            return none;
        }
    }
}

const std::string& TBPClassifier::PeriodWord(int meanIndex) const {
    if (meanIndex == 2) return AwakeWord;
    if (meanIndex == 4) return AsleepWord;
    // Index 0, and every index other than 2 and 4, uses the 24-hour word.
    return Word24Hour;
}

void TBPClassifier::DescribePeriod(int meanIndex, std::string& text) {
    const int a = Classify(meanIndex);
    const int b = Classify(meanIndex + 1);
    // The words are arguments of the first pass only; their "%" is doubled for the second.
    const std::string period = DoublePercent(PeriodWord(meanIndex));
    const std::string sysWord = DoublePercent(ClassWord(a));
    const std::string diaWord = DoublePercent(ClassWord(b));
    std::string pattern;
    // There are five cases, chosen by which of Sys and Dia are hypertensive. The patterns take
    // their words in different orders, so a replacement template must keep each line's %s order as
    // these calls supply it.
    if (a == clHypertension && b == clHypertension) {
        pattern = Format(Line(5), {period, sysWord});
    } else if (a == clHypertension) {
        pattern = Format(Line(7), {period, sysWord}) + " " + Format(Line(8), {diaWord, period});
    } else if (b == clHypertension) {
        pattern = Format(Line(6), {sysWord, period}) + " " + Format(Line(9), {period});
    } else if (a == b) {
        pattern = Format(Line(4), {sysWord, period});
    } else {
        // The classes differ and neither is hypertension, for example optimal Sys with normal Dia.
        pattern = Format(Line(6), {sysWord, period}) + " " + Format(Line(8), {diaWord, period});
    }
    const int64_t sys = RoundHalfEven(GetMean(meanIndex));
    const int64_t dia = RoundHalfEven(GetMean(meanIndex + 1));
    // Second pass: the rounded Sys and Dia means fill the %d places that the first pass left.
    text = Format(pattern, {sys, dia}) + kLineBreak;
    CapitalizeFirstLetter(text);
}

void TBPClassifier::GetInterpretation(std::string& text) {
    text.clear();
    if (!IsValidStudy()) {
        text = Line(1);
        return;
    }
    if (Guideline == 1)
        text = Line(2) + kLineBreak;
    else if (Guideline == 2)
        text = Line(3) + kLineBreak;
    else
        return;
    std::string line;
    for (int i : {0, 2, 4}) {
        DescribePeriod(i, line);
        text += line;
    }
    if (WhiteCoatEnabled && IsWhiteCoat())
        text += Format(Line(10), {GetFirstHourMaxSys(), GetFirstHourMaxDia()}) + kLineBreak;
    std::string dip =
        Format(Line(11), {AsleepWord, GetSysDip(), GetDiaDip(), IsDipper() ? DipperWord : NonDipperWord});
    CapitalizeFirstLetter(dip);
    text += dip;
}

void CapitalizeFirstLetter(std::string& text) {
    // Spaces and punctuation before the first letter or digit are passed over.
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'a' && byte <= 'z') {
            c = static_cast<char>(byte - 'a' + 'A');
            return;
        }
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || byte >= 0x80) return;
    }
}

}  // namespace quelvin
