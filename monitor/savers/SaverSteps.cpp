#include "monitor/savers/SaverSteps.h"

namespace quelvin {

namespace {
TDateTime StoredReadingTime(TQuelvinProFile& study, int32_t n) {
    const TBPRec rec = study.ReadReading(n);
    return TQuelvinProFile::EncodeReadingTime(rec.Year, rec.Month, rec.Day, rec.Hour, rec.Minute);
}
}  // namespace

void WriteTestTimes(TQuelvinProFile& study, int32_t count) {
    if (count <= 0) return;
    study.SetTestBeginDate(StoredReadingTime(study, 1));
    study.SetTestEndDate(StoredReadingTime(study, count));
}

}  // namespace quelvin
