#include "clinic/browser/StudyFacts.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/crypto/StringEncoder.h"
#include "core/ini/IniDocument.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/studyfile/TextCRC32.h"
#include "core/text/Lines.h"
#include "core/text/SameText.h"
#include "core/text/SysUtils.h"

#include <string.h>  // explicit_bzero
#include <cstdint>
#include <utility>
#include <vector>

namespace quelvin {

using namespace studyfile;

namespace {

// A tagged value of test `test` read as the ini object reads it without raising: the value without its tag,
// or none when the tag is missing, damaged or another test's (where the ini object raises).
std::optional<std::string_view> Untagged(std::string_view text, std::size_t test) {
    int32_t stored = 0;
    if (text.size() < 6 || !TryStrToInt(text.substr(text.size() - 5, 4), stored) || stored < 0 ||
        static_cast<std::size_t>(stored) != test)
        return std::nullopt;
    return text.substr(0, text.size() - 6);
}

// The first value of each key the row needs, from the first section of each name (the ini engine's lookups).
struct RowLines {
    std::optional<std::string_view> Signature, FileCRC, Name, ID, BeginDate, EndDate;
    std::vector<std::optional<std::string_view>> Counts;  // by test number
};

void Keep(std::optional<std::string_view>& slot, std::string_view value) {
    if (!slot) slot = value;
}

// Whether a line's text from its first character after blanks can begin `key`, whose first two characters
// are letters (as those of every key looked for are); keys compare without case. Asked of nearly every line,
// so a letter's case is folded in place: c | 0x20 is a letter's small form, and no other character's.
inline bool MayBeKey(std::string_view rest, std::string_view key) {
    return rest.size() >= 2 && (rest[0] | 0x20) == (key[0] | 0x20) && (rest[1] | 0x20) == (key[1] | 0x20);
}

// One pass over the lines, which also feeds the file's CRC.
RowLines FindRowLines(std::string_view bytes, TextCrc32OfText& crc) {
    enum class Where { Other, Header, Patient, Test };
    RowLines found;
    bool headerSeen = false;
    bool patientSeen = false;
    std::vector<bool> testSeen;
    Where where = Where::Other;
    std::size_t test = 0;
    std::string section;
    for (const std::string_view line : Lines(bytes)) {
        crc.Feed(line);
        std::size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
        if (first == line.size()) continue;  // blank
        const char lead = line[first];
        // A section line is one whose first character after blanks is "[", and only such a line is one.
        if (lead == '[') {
            ParseIniSectionLine(line, section);
            where = Where::Other;
            if (SameTextNoCase(section, HeaderSection)) {
                if (!std::exchange(headerSeen, true)) where = Where::Header;
            } else if (SameTextNoCase(section, PatientSection)) {
                if (!std::exchange(patientSeen, true)) where = Where::Patient;
            } else if ((test = static_cast<std::size_t>(TestNumberOfSection(section))) > 0) {
                if (testSeen.size() <= test) testSeen.resize(test + 1);
                if (!testSeen[test]) {
                    testSeen[test] = true;
                    where = Where::Test;
                }
            }
            continue;
        }
        if (where == Where::Other) continue;
        // A key line's key begins at its first character after blanks, so a line whose first two characters
        // begin no key looked for in its section is passed over unparsed: nearly all of a file's lines (the
        // readings, their comments "C<n>=", the patient data's other fields).
        const std::string_view rest = line.substr(first);
        const bool wanted =
            where == Where::Header ? MayBeKey(rest, KeySignature) || MayBeKey(rest, KeyFileCRC)
            : where == Where::Patient
                ? MayBeKey(rest, KeyName) || MayBeKey(rest, KeyID)
                : MayBeKey(rest, KeyCount) ||
                      (test == 1 && (MayBeKey(rest, KeyTestBeginDate) || MayBeKey(rest, KeyTestEndDate)));
        if (!wanted) continue;
        std::string_view key;
        std::string_view value;
        if (!ParseIniKeyLine(line, key, value)) continue;
        switch (where) {
            case Where::Header:
                if (SameTextNoCase(key, KeySignature)) Keep(found.Signature, value);
                if (SameTextNoCase(key, KeyFileCRC)) Keep(found.FileCRC, value);
                break;
            case Where::Patient:
                if (SameTextNoCase(key, KeyName)) Keep(found.Name, value);
                if (SameTextNoCase(key, KeyID)) Keep(found.ID, value);
                break;
            case Where::Test:
                if (SameTextNoCase(key, KeyCount)) {
                    if (found.Counts.size() <= test) found.Counts.resize(test + 1);
                    Keep(found.Counts[test], value);
                } else if (test == 1 && SameTextNoCase(key, KeyTestBeginDate)) {
                    Keep(found.BeginDate, value);
                } else if (test == 1 && SameTextNoCase(key, KeyTestEndDate)) {
                    Keep(found.EndDate, value);
                }
                break;
            case Where::Other:
                break;
        }
    }
    return found;
}

// Whether the first test's date reads as the study object reads it (absent or empty, or with its tag).
bool DateReads(std::optional<std::string_view> text) {
    return !text || text->empty() || Untagged(*text, 1).has_value();
}

}  // namespace

FieldDecrypter::FieldDecrypter() = default;

FieldDecrypter::~FieldDecrypter() {
    explicit_bzero(key_.data(), key_.size());
    explicit_bzero(iv_.data(), iv_.size());
}

std::string FieldDecrypter::Decrypt(std::string_view value) {
    if (!value.starts_with(EncryptedPrefix)) return std::string(value);
    if (value.size() == EncryptedPrefix.size()) return {};
    // The keys in force at each text, as the study object takes them; the encoder is made again only when
    // they changed.
    BuiltInKeyValues keys = BuiltInKeys();
    if (!encoder_ || keys.FieldKey != key_ || keys.FieldIV != iv_) {
        encoder_.reset();
        auto encoder = std::make_unique<TStringEncoder>(keys.FieldIV, keys.FieldKey);
        encoder_ = std::move(encoder);
        key_.swap(keys.FieldKey);
        iv_.swap(keys.FieldIV);
    }
    explicit_bzero(keys.FieldKey.data(), keys.FieldKey.size());
    explicit_bzero(keys.FieldIV.data(), keys.FieldIV.size());
    explicit_bzero(keys.ExchangePassPhrase.data(), keys.ExchangePassPhrase.size());
    return encoder_->DecryptString(value.substr(EncryptedPrefix.size()));
}

std::optional<PatientFileFacts> LightStudyFacts(std::string_view bytes, FieldDecrypter& decrypter) {
    TextCrc32OfText crc(bytes);
    const RowLines lines = FindRowLines(bytes, crc);
    const std::optional<uint32_t> stored =
        lines.FileCRC ? ParseStoredFileCRC(*lines.FileCRC) : std::optional<uint32_t>(0);
    if (!stored) return std::nullopt;
    if (*stored != 0 && crc.Finish() != *stored) return std::nullopt;

    PatientFileFacts facts;
    facts.Opened = true;
    facts.Signature = lines.Signature.value_or("");
    int32_t tests = 0;
    while (tests < MaxTestNumber) {
        const auto n = static_cast<std::size_t>(tests) + 1;
        const std::optional<std::string_view> text = n < lines.Counts.size() ? lines.Counts[n] : std::nullopt;
        if (!text || *text == "-1") break;
        const std::optional<std::string_view> count = Untagged(*text, n);
        int32_t value = 0;
        if (!count || !TryStrToInt(*count, value)) return std::nullopt;
        if (value == -1) break;
        ++tests;
    }
    if (!DateReads(lines.BeginDate) || !DateReads(lines.EndDate)) return std::nullopt;
    try {
        facts.Name = decrypter.Decrypt(lines.Name.value_or(""));
        facts.ID = decrypter.Decrypt(lines.ID.value_or(""));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    facts.Tests = tests;
    facts.DataRead = true;
    return facts;
}

PatientFileFacts FullStudyFacts(TQuelvinProFile& study, const std::string& path, std::string* failure) {
    PatientFileFacts facts;
    study.Open("");
    study.SetTestNumber(1);
    try {
        const IniSnapshot look = study.OpenWithSnapshot(path);
        facts.Opened = true;
        facts.Signature = study.GetSignature();
        TQuelvinProSparsePatientData data = study.GetSparsePatientData();
        facts.Name = std::move(data.Name);
        facts.ID = std::move(data.ID);
        facts.Tests = data.TestCount;
        facts.DataRead = true;
    } catch (const std::exception& e) {
        // Opened stays false when the open raised, DataRead when the patient data did.
        if (failure != nullptr) *failure = e.what();
    }
    study.Open("");
    return facts;
}

}  // namespace quelvin
