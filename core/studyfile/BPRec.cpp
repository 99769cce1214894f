/*
 * Converts one blood-pressure reading between three forms: the in-memory TBPRec, the 20-byte
 * layout of ToBytes and FromBytes, and the 16-byte StoredBPRec of PackBPRec and UnpackBPRec, which
 * keeps only the low byte of each pressure and the rate. The other helpers turn stored codes into
 * what is shown: years, flag letters, error digits, resource texts, the shown status and the mean
 * arterial pressure.
 */
#include "core/studyfile/BPRec.h"

#include "core/runtime/ResourceDLL.h"

namespace quelvin {

namespace {

// Little-endian, low byte first: 0x0123 at 2 gives bytes 2 = 0x23 and 3 = 0x01; GetWord reads it
// back the same way.
void PutWord(std::array<uint8_t, TBPRec::Size>& bytes, std::size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetWord(std::span<const uint8_t, TBPRec::Size> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint8_t Low(uint16_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

// Bytes in field order with the four words at 2, 4, 6 and 8; FromBytes reads the same offsets, so
// a round trip gives an equal record.
std::array<uint8_t, TBPRec::Size> TBPRec::ToBytes() const {
    std::array<uint8_t, Size> b{};
    b[0] = Spare;
    b[1] = Flags;
    PutWord(b, 2, Sys);
    PutWord(b, 4, Dia);
    PutWord(b, 6, HR);
    PutWord(b, 8, MAP);
    b[10] = Hour;
    b[11] = Minute;
    b[12] = Month;
    b[13] = Day;
    b[14] = Year;
    b[15] = ErrorBits;
    b[16] = Condition;
    b[17] = Code;
    b[18] = Status;
    b[19] = Checksum;
    return b;
}

TBPRec TBPRec::FromBytes(std::span<const uint8_t, Size> b) {
    TBPRec r;
    r.Spare = b[0];
    r.Flags = b[1];
    r.Sys = GetWord(b, 2);
    r.Dia = GetWord(b, 4);
    r.HR = GetWord(b, 6);
    r.MAP = GetWord(b, 8);
    r.Hour = b[10];
    r.Minute = b[11];
    r.Month = b[12];
    r.Day = b[13];
    r.Year = b[14];
    r.ErrorBits = b[15];
    r.Condition = b[16];
    r.Code = b[17];
    r.Status = b[18];
    r.Checksum = b[19];
    return r;
}

// Each byte becomes its field as it is; a systolic of 300 stored as 44 with diastolic 90 is
// rebuilt below as 44 + 256 = 300.
TBPRec UnpackBPRec(const StoredBPRec& s) {
    TBPRec r;
    r.Spare = s[0];
    r.Flags = s[1];
    r.Sys = s[2];
    r.Dia = s[3];
    r.HR = s[4];
    r.MAP = s[5];
    r.Hour = s[6];
    r.Minute = s[7];
    r.Month = s[8];
    r.Day = s[9];
    r.Year = s[10];
    r.ErrorBits = s[11];
    r.Condition = s[12];
    r.Code = s[13];
    r.Status = s[14];
    r.Checksum = s[15];
    // A systolic of 256 or more is stored by its low byte, which then lies below the diastolic. A stored 0
    // is no systolic at all (a failed measurement, an event, a gap) and stays 0, so that the one rule of a
    // reading without pressure (ShownReadingStatus) sees it.
    if (r.Sys != 0 && r.Sys < r.Dia) r.Sys = static_cast<uint16_t>(r.Sys + 256);
    return r;
}

StoredBPRec PackBPRec(const TBPRec& r) {
    // Low drops the high byte, so a systolic of 300 is kept as 44; Dia, HR and MAP above 255 are
    // cut the same way with no rebuild on unpacking.
    return StoredBPRec{r.Spare,     r.Flags,  Low(r.Sys), Low(r.Dia), Low(r.HR), Low(r.MAP),
                       r.Hour,      r.Minute, r.Month,    r.Day,      r.Year,    r.ErrorBits,
                       r.Condition, r.Code,   r.Status,   r.Checksum};
}

int ExpandYear(int year) {
    if (year >= 100) return year;
    // 90 gives 2090 and 91 gives 1991.
    if (year <= 90) return 2000 + year;
    return 1900 + year;
}

std::string ReadingFlagLetters(uint8_t flags) {
    std::string letters;
    // Letters follow the order r, t, -, + and not the bit order: flags 0x0F give "rt-+".
    if (flags & 2) letters += 'r';
    if (flags & 8) letters += 't';
    if (flags & 1) letters += '-';
    if (flags & 4) letters += '+';
    return letters;
}

std::string ErrorBitsText(uint8_t errorBits) {
    static const char* const kDigits[8] = {"1", "2", "2", "3", "4", "5", "6", "7"};
    std::string text;
    for (int bit = 0; bit < 8; ++bit) {
        // Bit 0 comes first, so errorBits 0x05 (bits 0 and 2) gives "1,2".
        if ((errorBits >> bit) & 1) {
            if (!text.empty()) text += ',';
            text += kDigits[bit];
        }
    }
    return text;
}

std::string ReadingCodeText(uint8_t code) {
    // The code is a byte, so the resource number lies in 16..271.
    return GetResourceString(16 + code);
}

uint8_t ShownReadingStatus(const TBPRec& rec) {
    const bool stillValid = rec.Status == bpsValid || rec.Status == bpsExcluded;
    // Excluded with a diastolic of 0 is shown as status 2; event markers and any other status pass
    // through unchanged.
    if (stillValid && (rec.Sys == 0 || rec.Dia == 0)) return bpsNoBloodPressure;
    return rec.Status;
}

bool IsValidReading(const TBPRec& rec) {
    return ShownReadingStatus(rec) == bpsValid;
}

uint16_t ReadingMAP(uint16_t sys, uint16_t dia) {
    // Adding 1 before the truncating division rounds to the nearest whole number: 120/80 gives 281
    // / 3 = 93, and 121/80 gives 282 / 3 = 94.
    return static_cast<uint16_t>((static_cast<uint32_t>(sys) + 2u * dia + 1u) / 3u);
}

}  // namespace quelvin
