// TQuelvinProFile: the readings of the current test, their comments and their text rows.
#include "core/QuelvinProFile.h"

#include "core/Format.h"
#include "core/RecordHex.h"
#include "core/ResourceStrings.h"
#include "core/StudyFileFormat.h"
#include "core/Utils.h"

namespace quelvin {

using namespace studyfile;

namespace {

// Comments sit in the test section beside the readings, whose keys are the bare numbers: reading 7
// is "7" and its comment "C7".
std::string CommentKey(int32_t n) { return "C" + std::to_string(n); }

std::string TextWithValue(int number, int value) { return GetResourceString(number) + ": " + std::to_string(value); }

// First-generation event 1: the message for its sub-code (the HR field).
std::string Merlo1Event1Text(int value) {
    switch (value) {
        case 1: return GetResourceString(34);
        case 2: return GetResourceString(35);
        case 3: return GetResourceString(36);
        case 4: return GetResourceString(37);
        case 8: return GetResourceString(38);
        case 9: return GetResourceString(39);
        case 49: return GetResourceString(40);
        case 50: return GetResourceString(41);
        case 51: return GetResourceString(42);
        case 52: return GetResourceString(43);
        // Both sub-codes give the same message.
        case 144:
        case 153: return GetResourceString(46);
        default: return TextWithValue(55, value);
    }
}

// First-generation event 2: the message for its code (the Dia field).
std::string Merlo1Event2Text(int value) {
    switch (value) {
        case 255: return GetResourceString(56);
        case 2: return GetResourceString(57);
        case 3: return GetResourceString(58);
        case 4: return GetResourceString(59);
        case 5: return GetResourceString(60);
        case 7: return GetResourceString(61);
        default: return TextWithValue(62, value);
    }
}

// Second generation: the message for the monitor's code of the reading.
std::string Merlo2CodeText(int code) {
    switch (code) {
        // Code 0 yields no text, so a plain reading gets no comment.
        case 0: return {};
        case 1: return GetResourceString(51);
        case 2: return GetResourceString(52);
        case 3: return GetResourceString(53);
        case 4: return GetResourceString(54);
        case 85: return GetResourceString(41);
        case 86: return GetResourceString(35);
        case 87: return GetResourceString(42);
        case 88: return GetResourceString(45);
        case 89: return GetResourceString(44);
        case 90:
        case 94: return GetResourceString(36);
        case 91: return GetResourceString(50);
        case 97: return GetResourceString(49);
        case 98: return GetResourceString(48);
        case 99: return GetResourceString(47);
        default: return TextWithValue(55, code);
    }
}

}  // namespace

TBPRec TQuelvinProFile::ReadReading(int32_t n) {
    // A closed file or n == 0 gives an all-default record without touching the store; a number
    // with no stored text raises "Index error".
    if (!IsOpen() || n == 0) return TBPRec{};
    const std::string text = ini_->ReadTaggedString(testSection_, std::to_string(n), "");
    if (text.empty()) throw Exception("Index error");
    TStoredBPRec stored{};
    const TRecordCheck check = HexToRecord(text, stored);
    // The record is still unpacked when ChecksumFailed returns.
    if (!check.Valid) ChecksumFailed(n, check.Stored, check.Computed);
    TBPRec rec = UnpackBPRec(stored);
    // The stored MAP byte may disagree with the pressures; the value shown is always computed.
    rec.MAP = ReadingMAP(rec.Sys, rec.Dia);
    return rec;
}

// The checksum is set after packing, so it covers the exact bytes written; on a closed file the
// write is silently dropped.
void TQuelvinProFile::WriteReading(int32_t n, const TBPRec& rec) {
    if (!IsOpen()) return;
    TStoredBPRec stored = PackBPRec(rec);
    SetRecordChecksum(stored);
    ini_->WriteTaggedString(testSection_, std::to_string(n), RecordToHex(stored));
}

uint8_t TQuelvinProFile::GetReadingStatus(int32_t n) {
    // Any read failure is reported as 0, so it cannot be told apart from a stored status 0.
    try {
        return ReadReading(n).Status;
    } catch (const std::exception&) {
        return 0;
    }
}

void TQuelvinProFile::SetReadingStatus(int32_t n, uint8_t status) {
    // Read, change and write back, so every other field keeps its stored value; raises whatever
    // ReadReading raises.
    TBPRec rec = ReadReading(n);
    rec.Status = status;
    WriteReading(n, rec);
}

uint8_t TQuelvinProFile::ToggleReadingExcluded(int32_t n) {
    TBPRec rec = ReadReading(n);
    // Only valid and excluded swap; a reading of any other status, such as an event marker, is not
    // written, and its status is returned unchanged.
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
    // Line breaks become blanks so the stored value stays on one line.
    if (IsOpen()) ini_->WriteTaggedString(testSection_, CommentKey(n), LineBreaksToBlanks(text));
}

TQuelvinBPStr TQuelvinProFile::GetReadingText(int32_t n) {
    TQuelvinBPStr row;
    TBPRec r;
    try {
        r = ReadReading(n);
    } catch (const EChecksumError&) {
        row.Comment = GetResourceString(64);
        return row;
    }
    // Read first, so a user's comment takes precedence over the monitor's event text below.
    row.Comment = GetReadingComment(n);
    // Reading 7 with no flags gives a three-wide number, padded by IntToStrPadded, followed by the
    // letters from ReadingFlagLetters, which add nothing here.
    row.Number = IntToStrPadded(n, 3) + ReadingFlagLetters(r.Flags);
    row.Time = Format("%2.2d:%2.2d", {r.Hour, r.Minute});
    // A glitching monitor can store an impossible date; that row shows no date instead of failing the grid,
    // the export or the report for every row.
    TDateTime date = 0;
    if (TryEncodeDate(ExpandYear(r.Year), r.Month, r.Day, date)) row.Date = FormatDateTime(GetResourceString(153), date);

    const TMonitorKind kind = GetMonitorKind();
    if (kind == TMonitorKind::Merlo1) {
        if (row.Comment.empty() && r.Code == 1) row.Comment = Merlo1Event1Text(r.HR);
        if (row.Comment.empty() && r.Code == 2) row.Comment = Merlo1Event2Text(r.Dia);
        // First-generation event rows stop here, leaving the pressure, error and code columns
        // empty.
        if (r.Code != 0) return row;
    } else if (kind == TMonitorKind::Merlo2) {
        if (row.Comment.empty()) row.Comment = Merlo2CodeText(r.Code);
        // The second generation shows its raw code as the error; the column is not overwritten
        // below because that branch skips Merlo2.
        if (r.Code != 0) row.Error = std::to_string(r.Code);
    }
    row.Sys = IntToStrPadded(r.Sys, 3);
    row.Dia = IntToStrPadded(r.Dia, 3);
    row.HR = IntToStrPadded(r.HR, 3);
    row.MAP = IntToStrPadded(r.MAP, 3);
    if (kind != TMonitorKind::Merlo2) {
        row.Error = ErrorBitsText(r.ErrorBits);
        row.Code = ReadingCodeText(r.Code);
    }
    return row;
}

TDateTime TQuelvinProFile::EncodeReadingTime(int year, int month, int day, int hour, int minute) {
    TDateTime date = 0;
    TDateTime time = 0;
    // 0 stands for "no time" when either the date or the time is impossible; seconds are always 0.
    if (!TryEncodeDate(ExpandYear(year), month, day, date) || !TryEncodeTime(hour, minute, 0, 0, time)) return 0;
    return date + time;
}

// Fills `rec` and returns whether the decoded record should become a stored reading; date markers
// and time slots only carry context and are dropped.
bool TQuelvinProFile::Merlo1RecordToBPRec(const TM1DecodedRecord& record, TBPRec& rec) {
    rec = TBPRec{};
    rec.Sys = record.ValueA;
    rec.Dia = record.ValueB;
    rec.HR = record.ValueC;
    rec.MAP = ReadingMAP(rec.Sys, rec.Dia);
    rec.Hour = static_cast<uint8_t>(record.Hour);
    rec.Minute = static_cast<uint8_t>(record.Minute);
    rec.Month = static_cast<uint8_t>(record.Month);
    rec.Day = static_cast<uint8_t>(record.Day);
    // Only two digits are kept: 2023 becomes 23, and ExpandYear widens it again on display.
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
            // An event 1 whose sub-code (ValueC, stored as HR) is 4 is filled in but reported as
            // not to be kept.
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
