#include "monitor/savers/SaveKestrelboxDownload.h"

#include "core/stats/BPFormulas.h"
#include "monitor/kestrelbox/Kestrelbox.h"

#include <algorithm>

namespace quelvin {

namespace {
// The header byte holding the first reading's two-digit year, as the monitor sends it.
constexpr std::size_t kHeaderStartYear = 85;
constexpr std::size_t kHeaderCopyFirst = 1, kHeaderCopyLast = 91;

void WriteKestrelboxTest(TQuelvinProFile& study, const TKestrelbox& link) {
    study.SetReadingCount(link.GetReadingCount());

    // Header byte i goes to record byte i, as the monitor's block gives them.
    const TKbHeader header = link.GetHeader();
    TKestrelboxConfigRec record{};
    std::copy(header.begin() + kHeaderCopyFirst, header.begin() + kHeaderCopyLast + 1,
              record.begin() + kHeaderCopyFirst);
    study.SetKestrelboxConfig(record);

    int year = header[kHeaderStartYear];
    int previousMonth = 0;
    const int32_t count = study.GetReadingCount();
    for (int32_t p = 1; p <= count; ++p) {
        const TKbReading r = link.GetReading(p);
        TBPRec rec;
        rec.Flags = r[9];
        rec.Sys = r[0];
        rec.Dia = r[1];
        rec.HR = r[2];
        rec.MAP = static_cast<uint16_t>(CalcMAP(rec.Sys, rec.Dia));
        rec.Hour = r[5];
        rec.Minute = r[6];
        rec.Month = r[8];
        rec.Day = r[7];
        if (rec.Month < previousMonth) year = (year + 1) % 100;
        previousMonth = rec.Month;
        rec.Year = static_cast<uint8_t>(year);
        rec.ErrorBits = r[3];
        rec.Condition = r[4];
        rec.Code = r[10];
        rec.Status = DownloadStatus(rec.Sys == 0 || rec.Dia == 0, rec.Code);
        study.WriteReading(p, rec);
    }
    // Reading 1 carries the header's year and the last reading the last year, so the stored readings give
    // both.
    WriteTestTimes(study, count);
}
}  // namespace

void SaveKestrelboxDownload(TQuelvinProFile& study, const std::string& fileName, const TKestrelbox& link,
                            const BeforeReadings& beforeReadings) {
    study.Open(fileName);
    AppendTest(study, beforeReadings, [&] { WriteKestrelboxTest(study, link); });
}

}  // namespace quelvin
