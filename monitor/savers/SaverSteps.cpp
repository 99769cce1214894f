/*
 * Shared steps of the download savers. AppendTest wraps a whole save in one batch. The other
 * helpers read back stored readings to set a test's comments and its begin and end times.
 */
#include "monitor/savers/SaverSteps.h"

namespace quelvin {

void AppendTest(TQuelvinProFile& study, const BeforeReadings& beforeReadings,
                const std::function<void()>& writeTest) {
    // The batch object lives until the function returns, so it spans every write below, the
    // callbacks' writes included.
    IniBatch batch = study.Batch();
    study.SelectNewTest();
    if (beforeReadings) beforeReadings(study);
    writeTest();
    // The CRC is written last, after every write the callbacks made.
    study.WriteFileCRC();
}

TDateTime StoredReadingTime(TQuelvinProFile& study, int32_t n) {
    const TBPRec rec = study.ReadReading(n);
    return TQuelvinProFile::EncodeReadingTime(rec.Year, rec.Month, rec.Day, rec.Hour, rec.Minute);
}

// An unusable reading wins over its code: (true, 5) gives 2, (false, 5) gives 1 and (false, 0)
// gives 0.
uint8_t DownloadStatus(bool unusable, uint8_t code) {
    if (unusable) return 2;
    return code != 0 ? 1 : 0;
}

void CommentFromReadingText(TQuelvinProFile& study, int32_t n) {
    study.SetReadingComment(n, study.GetReadingText(n).Comment);
}

void WriteTestTimes(TQuelvinProFile& study, int32_t count) {
    // Readings are numbered from 1, so the count is also the last reading's number; a zero or
    // negative count writes neither date.
    if (count <= 0) return;
    study.SetTestBeginDate(StoredReadingTime(study, 1));
    study.SetTestEndDate(StoredReadingTime(study, count));
}

}  // namespace quelvin
