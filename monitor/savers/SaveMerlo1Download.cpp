/*
 * Writes a first-generation download into a study file as one new test. The configuration record
 * is assembled from the link object's patient texts, info summary and block 1 periods. Inside
 * AppendTest the record is written first, then each reading the link's FirstReading/NextReading
 * walk yields and converts. The count and test times come last, once they are known.
 */
#include "monitor/savers/SaveMerlo1Download.h"

#include "monitor/merlo1/Merlo1Object.h"

#include <algorithm>

namespace quelvin {

namespace {
void CopyText(TMerlo1ConfigRec& record, std::size_t at, std::size_t length, const std::string& text) {
    // Copies at most `length` bytes and adds no terminator; a shorter text leaves the rest of the
    // field at the record's zeros.
    std::copy_n(text.begin(), std::min(length, text.size()),
                record.begin() + static_cast<std::ptrdiff_t>(at));
}

TMerlo1ConfigRec BuildMerlo1Config(const TMerlo1Object& link) {
    using Ofs = Merlo1ConfigOfs;
    TMerlo1ConfigRec record{};
    // Each text keeps to its own field: a 16-character ID would otherwise run over the name.
    CopyText(record, Ofs::PatientId, Ofs::PatientIdLength, link.Image().GetPatientID());
    CopyText(record, Ofs::PatientName, Ofs::PatientNameLength, link.Image().GetPatientName());
    const TM1InfoSummary& summary = link.InfoSummary();
    std::copy(summary.begin(), summary.end(), record.begin() + Ofs::InfoSummary);
    const TM1BlockData& block1 = link.Image().Block(1).Data;
    std::copy_n(block1.begin(), Ofs::PeriodCount * Ofs::PeriodSize, record.begin() + Ofs::Periods);
    return record;
}
}  // namespace

void SaveMerlo1Download(TQuelvinProFile& study, const std::string& fileName, TMerlo1Object& link,
                        const BeforeReadings& beforeReadings) {
    study.Open(fileName);
    AppendTest(study, beforeReadings, [&] {
        // The record goes first: the reading texts take the monitor kind from it.
        study.SetMerlo1Config(BuildMerlo1Config(link));
        int32_t n = 0;
        TM1DecodedRecord decoded;
        TBPRec rec;
        // The walk ends when a decoded record's Kind is 0.
        for (link.FirstReading(decoded); decoded.Kind != 0; link.NextReading(decoded)) {
            // A reading that fails to convert is skipped without taking a number, so five decoded
            // with one rejected are stored as 1 to 4.
            if (!TQuelvinProFile::Merlo1RecordToBPRec(decoded, rec)) continue;
            ++n;
            study.WriteReading(n, rec);
            CommentFromReadingText(study, n);
        }
        study.SetReadingCount(n);
        // Uses the number actually written, not the number decoded.
        WriteTestTimes(study, n);
    });
}

}  // namespace quelvin
