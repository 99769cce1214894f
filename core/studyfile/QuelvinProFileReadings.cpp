// TQuelvinProFile: the readings of the current test, their comments and their text rows.
#include "core/studyfile/QuelvinProFile.h"

#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/RecordHex.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/text/Format.h"
#include "core/text/PaddedNumber.h"

#include <charconv>
#include <span>

namespace quelvin {

using namespace studyfile;

namespace {

// Comments sit in the test section under "C<n>", next to reading n, which is stored under the
// plain number "<n>" (see DecodeStored and WriteReading).
std::string CommentKey(int32_t n) {
    return "C" + std::to_string(n);
}

// Messages chosen by a value; a value the table does not hold shows "<other text>: <value>".
struct ReadingMessage {
    int value;
    // A resource string number, passed to GetResourceString.
    int text;
};

// First-generation event 1, by its sub-code (the HR field).
constexpr ReadingMessage kMerlo1Event1[] = {{1, 34},  {2, 35},  {3, 36},  {4, 37},  {8, 38},   {9, 39},
                                            {49, 40}, {50, 41}, {51, 42}, {52, 43}, {144, 46}, {153, 46}};
// Sub-codes 144 and 153 share one message.
constexpr int kMerlo1Event1Other = 55;
// First-generation event 2, by its code (the Dia field).
constexpr ReadingMessage kMerlo1Event2[] = {{255, 56}, {2, 57}, {3, 58}, {4, 59}, {5, 60}, {7, 61}};
constexpr int kMerlo1Event2Other = 62;
// Second generation, by the monitor's code of the reading (0: no message).
constexpr ReadingMessage kMerlo2Codes[] = {{1, 51},  {2, 52},  {3, 53},  {4, 54},  {85, 41},
                                           {86, 35}, {87, 42}, {88, 45}, {89, 44}, {90, 36},
                                           {94, 36}, {91, 50}, {97, 49}, {98, 48}, {99, 47}};
constexpr int kMerlo2Other = 55;

// Scans the table in order and stops at the first match; for example, value 6 with the event-2
// table is not held, so the result is the other text followed by ": 6".
std::string Message(std::span<const ReadingMessage> table, int otherText, int value) {
    for (const ReadingMessage& m : table)
        if (m.value == value) return GetResourceString(m.text);
    return GetResourceString(otherText) + ": " + std::to_string(value);
}

// Compares ownership, not contents: the result is true only when both point at the same
// committed-bytes object. Because the weak pointer keeps its control block alive, a new string
// allocated at a reused address cannot be taken for the kept one. A null `now` never matches.
bool SameVersion(const std::weak_ptr<const std::string>& kept,
                 const std::shared_ptr<const std::string>& now) {
    return now && !kept.owner_before(now) && !now.owner_before(kept);
}

}  // namespace

// Decodes the stored reading n without throwing for bad hex. A missing or empty value, or a read
// that does not yield TaggedRead::Value, leaves the reading in its default state. A non-hex pair
// gives Raises. A checksum mismatch still unpacks Rec, so a checksum handler can be given the
// values.
TDecodedReading TQuelvinProFile::DecodeStored(int32_t n) {
    TDecodedReading reading;
    reading.Number = n;
    // One buffer a thread: the walks read every reading of a test, each value longer than a short string.
    thread_local std::string text;
    char key[16];
    // Writing the key into a stack buffer avoids a string allocation per reading; an int32_t needs
    // at most 11 characters, sign included.
    const auto [end, ec] = std::to_chars(key, key + sizeof key, n);
    if (ini_->TryReadTaggedString(testSection_, std::string_view(key, static_cast<std::size_t>(end - key)),
                                  text) != TaggedRead::Value ||
        text.empty())
        return reading;
    StoredBPRec stored{};
    RecordCheck check;
    try {
        check = HexToRecord(text, stored);
    } catch (const std::exception&) {
        reading.Read = TDecodedReading::State::Raises;
        return reading;
    }
    // HexToRecord also reports Valid as false when the text length is wrong, so a truncated value
    // is treated as ChecksumFailed too.
    reading.Read = check.Valid ? TDecodedReading::State::Readable : TDecodedReading::State::ChecksumFailed;
    reading.StoredChecksum = check.Stored;
    reading.ComputedChecksum = check.Computed;
    reading.Rec = UnpackBPRec(stored);
    // The stored MAP byte may disagree with the pressures; the value shown is always computed.
    reading.Rec.MAP = ReadingMAP(reading.Rec.Sys, reading.Rec.Dia);
    return reading;
}

std::optional<TBPRec> TQuelvinProFile::TryReadStored(int32_t n) {
    // For a closed file, or for n == 0, the result is an empty record rather than nullopt.
    if (!IsOpen() || n == 0) return TBPRec{};
    const TDecodedReading reading = DecodeStored(n);
    switch (reading.Read) {
        case TDecodedReading::State::Readable:
            return reading.Rec;
        case TDecodedReading::State::ChecksumFailed:
            // With no OnChecksumError handler set, a checksum failure counts as unreadable. With a
            // handler set, the handler is told and the decoded values are returned anyway.
            if (!OnChecksumError) return std::nullopt;
            OnChecksumError(*this, n, reading.StoredChecksum, reading.ComputedChecksum);
            return reading.Rec;
        case TDecodedReading::State::Raises:
        case TDecodedReading::State::Missing:
            break;
    }
    return std::nullopt;
}

TBPRec TQuelvinProFile::ReadStored(int32_t n) {
    // This is reached only when TryReadStored gave nullopt, and the throwing reads below then
    // raise the usual error. ChecksumFailed is therefore reached only when no OnChecksumError
    // handler is set, because with a handler the values were already returned.
    if (const std::optional<TBPRec> rec = TryReadStored(n)) return *rec;
    // What cannot be read raises what it always did.
    if (!IsOpen() || n == 0) return TBPRec{};
    const std::string text = ini_->ReadTaggedString(testSection_, std::to_string(n), "");
    if (text.empty()) throw Exception("Index error");
    StoredBPRec stored{};
    const RecordCheck check = HexToRecord(text, stored);
    if (!check.Valid) ChecksumFailed(n, check.Stored, check.Computed);
    TBPRec rec = UnpackBPRec(stored);
    rec.MAP = ReadingMAP(rec.Sys, rec.Dia);
    return rec;
}

// Answers from a decoded walk instead of the file. Because the walk decoded every stored key, a
// number in 1..Count with no entry has no reading, and the file is not touched. A number outside
// that range is looked up directly: for example, with Count 40, n = 41 goes to TryReadStored(41).
std::optional<TBPRec> TQuelvinProFile::TryReadReading(const TDecodedReadings& readings, int32_t n) {
    if (n == 0) return TBPRec{};
    const TDecodedReading* reading = readings.Find(n);
    if (reading == nullptr) {
        // Beyond what the walk decoded (no key in 1..Count means no reading): looked up as it stands.
        if (n < 1 || n > readings.Count) return TryReadStored(n);
        return std::nullopt;
    }
    switch (reading->Read) {
        case TDecodedReading::State::Readable:
            return reading->Rec;
        case TDecodedReading::State::ChecksumFailed:
            if (!OnChecksumError) return std::nullopt;
            OnChecksumError(*this, n, reading->StoredChecksum, reading->ComputedChecksum);
            return reading->Rec;
        case TDecodedReading::State::Missing:
        case TDecodedReading::State::Raises:
            break;
    }
    return std::nullopt;
}

TBPRec TQuelvinProFile::ReadReading(const TDecodedReadings& readings, int32_t n) {
    // A readable decoded entry is returned directly. Otherwise TryReadReading applies the
    // checksum-handler rule, and only when that fails does ReadStored re-read the file to raise
    // the error a direct read would.
    if (const TDecodedReading* reading = readings.Find(n);
        reading != nullptr && reading->Read == TDecodedReading::State::Readable)
        return reading->Rec;
    if (const std::optional<TBPRec> rec = TryReadReading(readings, n)) return *rec;
    return ReadStored(n);
}

std::optional<TBPRec> TQuelvinProFile::TryReadReading(int32_t n) {
    // A decoded walk is used only while it still matches the file (see KeptReadings); otherwise
    // the file is read directly.
    if (const auto kept = KeptReadings()) return TryReadReading(*kept, n);
    return TryReadStored(n);
}

TBPRec TQuelvinProFile::ReadReading(int32_t n) {
    if (const auto kept = KeptReadings()) return ReadReading(*kept, n);
    return ReadStored(n);
}

// Builds a whole snapshot: every stored key decoded, plus the count, the monitor kind and the
// period starts. Errors from the kind and the starts are kept as exception_ptr, so the snapshot is
// still made and each error is rethrown only where that value is used (StartsOf, GetReadingText).
// FallbackStarts is recorded so that StartsOf can tell later whether it changed.
std::shared_ptr<TDecodedReadings> TQuelvinProFile::DecodeReadings() {
    auto readings = std::make_shared<TDecodedReadings>();
    readings->Test = testNumber_;
    readings->Count = GetReadingCount();
    const std::vector<int32_t> numbers = StoredReadingNumbers();
    readings->Stored.reserve(numbers.size());
    for (const int32_t n : numbers) readings->Stored.push_back(DecodeStored(n));
    try {
        readings->Kind = GetMonitorKind();
    } catch (...) {
        readings->KindError = std::current_exception();
    }
    readings->FallbackStarts = FallbackPeriodStarts();
    try {
        readings->Starts = GetPeriodStarts();
    } catch (...) {
        readings->StartsError = std::current_exception();
    }
    return readings;
}

std::shared_ptr<const TDecodedReadings> TQuelvinProFile::Decoded(bool make) {
    if (!IsOpen()) return nullptr;
    // The one look at the file, and one version of it for everything decoded below.
    const IniSnapshot look = Snapshot();
    IniDocument& document = ini_->Document();
    const std::shared_ptr<const std::string> version = document.CommittedBytes();
    // A cached snapshot is reused only for the same test number, the same tag and the same
    // committed-bytes object. With no committed bytes, nothing is ever reused or kept.
    if (version) {
        const std::lock_guard lock(decodedMutex_);
        if (decoded_ && decoded_->Test == testNumber_ && decodedTag_ == ini_->Tag &&
            SameVersion(decodedVersion_, version))
            return decoded_;
    }
    // With make false, a miss returns null, so KeptReadings never pays for a walk.
    if (!make) return nullptr;
    // The mutex is not held while decoding, so two threads can decode at once; each gets its own
    // result, and the last one to store it wins.
    std::shared_ptr<const TDecodedReadings> fresh = DecodeReadings();
    // Kept only when no write (from another thread) changed the document while they were decoded.
    if (version && SameVersion(version, document.CommittedBytes())) {
        const std::lock_guard lock(decodedMutex_);
        decoded_ = fresh;
        decodedVersion_ = version;
        decodedTag_ = ini_->Tag;
    }
    return fresh;
}

std::shared_ptr<const TDecodedReadings> TQuelvinProFile::DecodedReadings() {
    return Decoded(true);
}

// decodedTag_ is left as it is; with decoded_ null, the cache check fails before the tag is looked
// at.
void TQuelvinProFile::ForgetDecodedReadings() {
    const std::lock_guard lock(decodedMutex_);
    decoded_.reset();
    decodedVersion_.reset();
}

std::shared_ptr<const TDecodedReadings> TQuelvinProFile::KeptReadings() {
    {
        const std::lock_guard lock(decodedMutex_);
        if (!decoded_) return nullptr;  // nothing to look for: no cost for a caller that never walks
    }
    std::shared_ptr<const TDecodedReadings> kept = Decoded(false);
    if (!kept) ForgetDecodedReadings();  // out of date: the calls after this one need not look again
    return kept;
}

PeriodStarts TQuelvinProFile::StartsOf(const TDecodedReadings& readings) {
    // When the fallback starts now differ from those recorded at decoding, the starts are computed
    // afresh instead of being taken from the snapshot.
    const PeriodStarts fallback = FallbackPeriodStarts();
    if (fallback.Wake != readings.FallbackStarts.Wake || fallback.Sleep != readings.FallbackStarts.Sleep)
        return GetPeriodStarts();
    if (readings.StartsError) std::rethrow_exception(readings.StartsError);
    return readings.Starts;
}

// The checksum is set before conversion to hex, so the stored text always decodes as Valid;
// nothing is written when the file is closed.
void TQuelvinProFile::WriteReading(int32_t n, const TBPRec& rec) {
    if (!IsOpen()) return;
    StoredBPRec stored = PackBPRec(rec);
    SetRecordChecksum(stored);
    Writer().WriteTaggedString(testSection_, std::to_string(n), RecordToHex(stored));
}

// Returns 0 for an unreadable reading or for any std::exception; n == 0 and a closed file give the
// status of an empty record.
uint8_t TQuelvinProFile::GetReadingStatus(int32_t n) {
    try {
        const std::optional<TBPRec> rec = TryReadReading(n);
        return rec ? rec->Status : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void TQuelvinProFile::SetReadingStatus(int32_t n, uint8_t status) {
    // ReadReading throws for an unreadable reading, so nothing is written. A reading with a bad
    // checksum that a handler accepted is written back with a fresh checksum.
    TBPRec rec = ReadReading(n);
    rec.Status = status;
    WriteReading(n, rec);
}

uint8_t TQuelvinProFile::ToggleReadingExcluded(int32_t n) {
    TBPRec rec = ReadReading(n);
    // Only valid and excluded swap with each other; any other status, such as an event marker, is
    // returned as it is and not written.
    if (rec.Status == bpsValid || rec.Status == bpsExcluded) {
        rec.Status = rec.Status == bpsValid ? bpsExcluded : bpsValid;
        WriteReading(n, rec);
    }
    return rec.Status;
}

std::string TQuelvinProFile::GetReadingComment(int32_t n) {
    if (!IsOpen()) return {};
    try {
        return ini_->ReadTaggedString(testSection_, CommentKey(n), "");
    } catch (const std::exception&) {
        return "???";
    }
}

void TQuelvinProFile::SetReadingComment(int32_t n, const std::string& text) {
    // Line breaks become blanks, because an INI value holds a single line.
    if (IsOpen()) Writer().WriteTaggedString(testSection_, CommentKey(n), LineBreaksToBlanks(text));
}

TQuelvinBPStr TQuelvinProFile::GetReadingText(int32_t n) {
    TQuelvinBPStr row;
    const IniSnapshot look = Snapshot();
    // Asked row after row: the reading and the monitor kind from the decoded readings while they are current.
    const std::shared_ptr<const TDecodedReadings> kept = KeptReadings();
    TBPRec r;
    try {
        r = kept ? ReadReading(*kept, n) : ReadStored(n);
    } catch (const EChecksumError&) {
        row.Comment = GetResourceString(64);
        return row;
    }
    // A stored monitor-kind error surfaces only after the reading itself was read, as a direct
    // GetMonitorKind call would have raised it.
    if (kept && kept->KindError) std::rethrow_exception(kept->KindError);
    const TMonitorKind kind = kept ? kept->Kind : GetMonitorKind();
    row = ReadingFields(n, r, kind, GetResourceString(153), DefaultFormatSettings());
    row.Comment = GetReadingComment(n);
    // A user comment takes the place of the code message; the message fills in only when there is
    // no comment.
    if (row.Comment.empty()) row.Comment = ReadingCodeMessage(r, kind);
    if (ShowsCodeText(r, kind)) row.Code = ReadingCodeText(r.Code);
    return row;
}

// Builds the text fields of one row; the date format and settings are passed in, so callers can
// choose them.
TQuelvinBPStr TQuelvinProFile::ReadingFields(int32_t n, const TBPRec& r, TMonitorKind kind,
                                             std::string_view dateFormat, const FormatSettings& settings) {
    TQuelvinBPStr row;
    row.Number = IntToStrPadded(n, 3) + ReadingFlagLetters(r.Flags);
    // For example, 9:05 gives "09:05".
    row.Time = Format("%2.2d:%2.2d", {r.Hour, r.Minute});
    // A glitching monitor can store an impossible date; that row shows no date instead of failing the grid,
    // the export or the report for every row.
    TDateTime date = 0;
    if (TryEncodeDate(ExpandYear(r.Year), r.Month, r.Day, date))
        row.Date = FormatDateTime(dateFormat, date, settings);
    // A first-generation event shows its message alone.
    if (kind == TMonitorKind::Merlo1 && r.Code != 0) return row;
    // For the second generation, Error holds the monitor's code, and the error-bits text further
    // down is not applied to it.
    if (kind == TMonitorKind::Merlo2 && r.Code != 0) row.Error = std::to_string(r.Code);
    row.Sys = IntToStrPadded(r.Sys, 3);
    row.Dia = IntToStrPadded(r.Dia, 3);
    row.HR = IntToStrPadded(r.HR, 3);
    row.MAP = IntToStrPadded(r.MAP, 3);
    if (kind != TMonitorKind::Merlo2) row.Error = ErrorBitsText(r.ErrorBits);
    return row;
}

// First-generation event 1 takes its message from HR and event 2 from Dia, and other codes give
// none; a second-generation code is looked up directly. For example, second-generation codes 90
// and 94 show the same text.
std::string TQuelvinProFile::ReadingCodeMessage(const TBPRec& r, TMonitorKind kind) {
    if (kind == TMonitorKind::Merlo1) {
        if (r.Code == 1) return Message(kMerlo1Event1, kMerlo1Event1Other, r.HR);
        if (r.Code == 2) return Message(kMerlo1Event2, kMerlo1Event2Other, r.Dia);
    } else if (kind == TMonitorKind::Merlo2 && r.Code != 0) {
        return Message(kMerlo2Codes, kMerlo2Other, r.Code);
    }
    return {};
}

bool TQuelvinProFile::ShowsCodeText(const TBPRec& r, TMonitorKind kind) {
    // The code text is shown for every kind except the second generation and first-generation
    // events.
    return kind != TMonitorKind::Merlo2 && !(kind == TMonitorKind::Merlo1 && r.Code != 0);
}

// Returns 0 when either the date or the time cannot be encoded, so 0 also means "no time".
TDateTime TQuelvinProFile::EncodeReadingTime(int year, int month, int day, int hour, int minute) {
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(ExpandYear(year), month, day, date) || !TryEncodeTime(hour, minute, 0, 0, time))
        return 0;
    return date + time;
}

// Fills rec from a decoded first-generation record and returns whether it becomes a reading row.
// Date markers and time slots do not, nor does an event 1 whose ValueC is 4. rec is reset first,
// so nothing carries over from an earlier call.
bool TQuelvinProFile::Merlo1RecordToBPRec(const TM1DecodedRecord& record, TBPRec& rec) {
    rec = TBPRec{};
    rec.Sys = record.ValueA;
    rec.Dia = record.ValueB;
    // For event 1, ValueC is the sub-code that ReadingCodeMessage later looks up through HR; for
    // event 2, ValueB becomes Dia, the code it looks up.
    rec.HR = record.ValueC;
    rec.MAP = ReadingMAP(rec.Sys, rec.Dia);
    rec.Hour = static_cast<uint8_t>(record.Hour);
    rec.Minute = static_cast<uint8_t>(record.Minute);
    rec.Month = static_cast<uint8_t>(record.Month);
    rec.Day = static_cast<uint8_t>(record.Day);
    // Only two digits are kept; ExpandYear widens them again when the reading is shown or its time
    // is encoded.
    rec.Year = static_cast<uint8_t>(record.Year % 100);
    switch (record.Kind) {
        case m1kDateMarker:
        case m1kTimeSlot:
            return false;
        case m1kReading:
            // The monitor's second stream holds the readings it marks.
            rec.Flags = record.Stream == 0 ? 4 : 0;
            return true;
        case m1kEvent1:
            rec.Code = 1;
            rec.Status = bpsEventMarker;
            return record.ValueC != 4;
        case m1kEvent2:
            rec.Code = 2;
            rec.Status = bpsEventMarker;
            return true;
        default:
            // Kinds the decoder never gives are taken like readings, without flags.
            return true;
    }
}

}  // namespace quelvin
