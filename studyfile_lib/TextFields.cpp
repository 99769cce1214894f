/*
 * Maps each QVP_FIELD_ value to the cap its export copies with and to the text read from a slot's
 * object. Patient keys come trimmed from the patient section. Notes and physicians come from the
 * file's getters, and reading comments come after a range check. The second-generation name and ID
 * are cut from fixed byte ranges of the stored record. An unknown field gets cap 0 from FieldCap
 * and an exception from FieldText.
 */
#include "studyfile_lib/TextFields.h"

#include "studyfile_lib/include/qvp_dll_proj.h"

#include "core/studyfile/MonitorConfigRecords.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/text/CharSet.h"
#include "core/text/Exceptions.h"

namespace quelvin::qvp {

using namespace studyfile;

namespace {

std::string PatientValue(QuelvinProLibFile& file, const std::string& key) {
    return TrimBlanksAndControls(file.ReadTextValue(PatientSection, key, ""));
}

std::string Merlo2Text(QuelvinProLibFile& file, std::size_t at, std::size_t length) {
    const TMerlo2ConfigRec record = file.GetMerlo2Config();
    return TrimBlanksAndControls(RecordText(record.data(), at, length));
}

}  // namespace

std::string RecordText(const uint8_t* record, std::size_t at, std::size_t length) {
    std::string text;
    // Stops at at + length or at the first NUL, whichever comes first: at 1 with length 12 reads
    // bytes 1 to 12 unless one of them is 0.
    for (std::size_t i = at; i < at + length && record[i] != 0; ++i) text += static_cast<char>(record[i]);
    return text;
}

std::size_t FieldCap(int32_t field) {
    switch (field) {
        case QVP_FIELD_NAME:
        case QVP_FIELD_ID:
        case QVP_FIELD_PHONE:
        case QVP_FIELD_RACE:
        case QVP_FIELD_GENDER:
        case QVP_FIELD_BIRTHDAY:
        case QVP_FIELD_HEIGHT:
        case QVP_FIELD_WEIGHT:
        case QVP_FIELD_REFERRING_PHYSICIAN:
        case QVP_FIELD_INTERPRETING_PHYSICIAN:
        case QVP_FIELD_READING_COMMENT:
            return QVP_TEXT_CAP;
        case QVP_FIELD_ADDRESS:
            return QVP_ADDRESS_CAP;
        case QVP_FIELD_DR_COMMENTS:
        case QVP_FIELD_MEDICATIONS:
        case QVP_FIELD_CLINICAL_INTERP:
            return QVP_NOTE_CAP;
        case QVP_FIELD_M2_NAME:
            return QVP_M2_NAME_CAP;
        case QVP_FIELD_M2_ID:
            return QVP_M2_ID_CAP;
        default:
            // A cap of 0 marks an unknown field, which GetTextFieldEx turns into -1 before reading
            // anything.
            return 0;
    }
}

bool FieldTakesTest(int32_t field) {
    return field == QVP_FIELD_READING_COMMENT || field == QVP_FIELD_M2_NAME || field == QVP_FIELD_M2_ID;
}

TBPRec CheckedReading(QuelvinProLibFile& file, uint16_t n) {
    // Keys above the count are leftovers of an earlier test under this number, not readings.
    if (static_cast<int32_t>(n) > file.GetReadingCount()) throw Exception("Index error");
    return file.ReadReading(n);
}

std::string FieldText(QuelvinProLibFile& file, int32_t field, uint16_t n) {
    using M2 = Merlo2ConfigOfs;
    switch (field) {
        case QVP_FIELD_NAME:
            return PatientValue(file, KeyName);
        case QVP_FIELD_ID:
            return PatientValue(file, KeyID);
        case QVP_FIELD_ADDRESS:
            return file.GetAddressText();
        case QVP_FIELD_PHONE:
            return PatientValue(file, KeyPhone);
        case QVP_FIELD_RACE:
            return PatientValue(file, KeyRace);
        case QVP_FIELD_GENDER:
            return PatientValue(file, KeyGender);
        case QVP_FIELD_BIRTHDAY:
            return PatientValue(file, KeyBirthday);
        case QVP_FIELD_HEIGHT:
            return PatientValue(file, KeyHeight);
        case QVP_FIELD_WEIGHT:
            return PatientValue(file, KeyWeight);
        case QVP_FIELD_REFERRING_PHYSICIAN:
            return file.GetReferringPhysician();
        case QVP_FIELD_INTERPRETING_PHYSICIAN:
            return file.GetInterpretingPhysician();
        case QVP_FIELD_DR_COMMENTS:
            return file.GetCommentsText();
        case QVP_FIELD_MEDICATIONS:
            return file.GetMedicationsText();
        case QVP_FIELD_CLINICAL_INTERP:
            return file.GetClinicalInterpText();
        case QVP_FIELD_READING_COMMENT:
            // Called only for its range and readability check; its result is dropped, so a bad n
            // raises instead of giving a comment.
            CheckedReading(file, n);
            return file.GetReadingCommentAsRead(n);
        case QVP_FIELD_M2_NAME:
            return Merlo2Text(file, M2::PatientName, M2::PatientNameLength);
        case QVP_FIELD_M2_ID:
            return Merlo2Text(file, M2::PatientId, M2::PatientIdLength);
        default:
            // Reached only for a field that FieldCap also gives 0.
            throw Exception("Unknown field");
    }
}

}  // namespace quelvin::qvp
