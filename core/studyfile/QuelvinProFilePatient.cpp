// TQuelvinProFile: the patient record, the notes of the current test and its calipers.
#include "core/studyfile/QuelvinProFile.h"

#include "core/studyfile/StudyFileFormat.h"
#include "core/text/CharSet.h"
#include "core/text/SysUtils.h"

namespace quelvin {

using namespace studyfile;

namespace {

const ByteSet kBlanks{};  // NUL, TAB and space

std::string Trimmed(const std::string& text) {
    return TrimCharSet(text, kBlanks);
}

// A "|" would end the name early and make this item and every later one unreadable.
std::string CaliperName(const std::string& name) {
    // Line breaks become blanks before the bars are removed, so "A|B" is saved as "AB".
    std::string clean = LineBreaksToBlanks(name);
    std::erase(clean, '|');
    return clean;
}

// "mm/dd/yyyy hh:nn" read by position; the separators may be anything.
TDateTime CaliperTime(std::string_view text) {
    // Only the first 16 characters are used, with the digits read at positions 0, 3, 6, 11 and 14.
    // A field past the end of the text reaches StrToInt as an empty view.
    const std::string_view part = text.substr(0, 16);
    auto field = [&part](std::size_t at, std::size_t length) {
        return StrToInt(at < part.size() ? part.substr(at, length) : std::string_view());
    };
    const int month = field(0, 2);
    const int day = field(3, 2);
    const int year = field(6, 4);
    const int hour = field(11, 2);
    const int minute = field(14, 2);
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, 0, 0);
}

}  // namespace

// --- patient ---------------------------------------------------------------------------------------------

TQuelvinProPatientData TQuelvinProFile::GetPatientData() {
    TQuelvinProPatientData data;
    // A closed file gives a default record.
    if (!IsOpen()) return data;
    const IniSnapshot look = Snapshot();
    std::vector<std::string> address;
    ReadTextList(PatientSection, ListAddress, false, address);
    // No more lines are taken than data.Address holds. Extra lines are dropped, and missing ones
    // leave their slots as they were.
    for (std::size_t i = 0; i < address.size() && i < data.Address.size(); ++i) data.Address[i] = address[i];
    data.Name = ReadTextValue(PatientSection, KeyName, "");
    data.ID = ReadTextValue(PatientSection, KeyID, "");
    data.Phone = ReadTextValue(PatientSection, KeyPhone, "");
    data.Race = ReadTextValue(PatientSection, KeyRace, "");
    data.Gender = ReadTextValue(PatientSection, KeyGender, "");
    data.Birthday = ReadTextValue(PatientSection, KeyBirthday, "");
    data.Height = ReadTextValue(PatientSection, KeyHeight, "");
    data.Weight = ReadTextValue(PatientSection, KeyWeight, "");
    // A missing threshold reads as 0, and every threshold is cut to 16 bits.
    data.AwakeSysThresh = static_cast<int16_t>(ini_->ReadInteger(PatientSection, KeyAwakeSysThresh, 0));
    data.AwakeDiaThresh = static_cast<int16_t>(ini_->ReadInteger(PatientSection, KeyAwakeDiaThresh, 0));
    data.AsleepSysThresh = static_cast<int16_t>(ini_->ReadInteger(PatientSection, KeyAsleepSysThresh, 0));
    data.AsleepDiaThresh = static_cast<int16_t>(ini_->ReadInteger(PatientSection, KeyAsleepDiaThresh, 0));
    return data;
}

void TQuelvinProFile::SetPatientData(const TQuelvinProPatientData& data) {
    if (!IsOpen()) return;
    IniBatch batch(Writer());
    WriteTextList(PatientSection, ListAddress, false,
                  std::vector<std::string>(data.Address.begin(), data.Address.end()));
    const std::string signature = GetSignature();
    // The header signature is written only when it matches neither format, so a file already in
    // the second format keeps it.
    if (signature != SignatureFormat1 && signature != SignatureFormat2)
        Writer().WriteString(HeaderSection, KeySignature, SignatureFormat1);
    // Values are trimmed on write only; GetPatientData returns them as stored.
    WriteTextValue(PatientSection, KeyName, Trimmed(data.Name));
    WriteTextValue(PatientSection, KeyID, Trimmed(data.ID));
    WriteTextValue(PatientSection, KeyPhone, Trimmed(data.Phone));
    WriteTextValue(PatientSection, KeyRace, Trimmed(data.Race));
    WriteTextValue(PatientSection, KeyGender, Trimmed(data.Gender));
    WriteTextValue(PatientSection, KeyBirthday, Trimmed(data.Birthday));
    WriteTextValue(PatientSection, KeyHeight, Trimmed(data.Height));
    WriteTextValue(PatientSection, KeyWeight, Trimmed(data.Weight));
    Writer().WriteInteger(PatientSection, KeyAwakeSysThresh, data.AwakeSysThresh);
    Writer().WriteInteger(PatientSection, KeyAwakeDiaThresh, data.AwakeDiaThresh);
    Writer().WriteInteger(PatientSection, KeyAsleepSysThresh, data.AsleepSysThresh);
    Writer().WriteInteger(PatientSection, KeyAsleepDiaThresh, data.AsleepDiaThresh);
}

TQuelvinProSparsePatientData TQuelvinProFile::GetSparsePatientData() {
    TQuelvinProSparsePatientData data;
    if (!IsOpen()) return data;
    const IniSnapshot look = Snapshot();
    data.Name = ReadTextValue(PatientSection, KeyName, "");
    data.ID = ReadTextValue(PatientSection, KeyID, "");
    data.AwakeSysThresh = static_cast<int16_t>(ini_->ReadInteger(PatientSection, KeyAwakeSysThresh, 0));
    data.AwakeDiaThresh = static_cast<int16_t>(ini_->ReadInteger(PatientSection, KeyAwakeDiaThresh, 0));
    data.AsleepSysThresh = static_cast<int16_t>(ini_->ReadInteger(PatientSection, KeyAsleepSysThresh, 0));
    data.AsleepDiaThresh = static_cast<int16_t>(ini_->ReadInteger(PatientSection, KeyAsleepDiaThresh, 0));
    // The test count is cut to 16 bits.
    data.TestCount = static_cast<uint16_t>(GetTestCount());
    data.TestBeginDate = GetTestBeginDate();
    data.TestEndDate = GetTestEndDate();
    return data;
}

void TQuelvinProFile::ErasePatientData() {
    // The whole section goes, including the address and the thresholds.
    if (IsOpen()) Writer().EraseSection(PatientSection);
}

void TQuelvinProFile::GetAddress(std::vector<std::string>& list) {
    // The address uses the same false list flag as GetPatientData and SetPatientData, so all three
    // read and write it alike.
    ReadTextList(PatientSection, ListAddress, false, list);
}

void TQuelvinProFile::SetAddress(const std::vector<std::string>& list) {
    WriteTextList(PatientSection, ListAddress, false, list);
}

// --- notes of the current test
// -------------------------------------------------------------------------------

std::string TQuelvinProFile::GetReferringPhysician() {
    return ReadTextValue(testSection_, KeyReferringPhys, "");
}

void TQuelvinProFile::SetReferringPhysician(const std::string& name) {
    WriteTextValue(testSection_, KeyReferringPhys, Trimmed(name));
}

std::string TQuelvinProFile::GetInterpretingPhysician() {
    return ReadTextValue(testSection_, KeyInterpretingPhys, "");
}

void TQuelvinProFile::SetInterpretingPhysician(const std::string& name) {
    WriteTextValue(testSection_, KeyInterpretingPhys, Trimmed(name));
}

void TQuelvinProFile::GetMedications(std::vector<std::string>& list) {
    // Test-section lists pass true as the list flag, unlike the patient address.
    ReadTextList(testSection_, ListMedications, true, list);
}

void TQuelvinProFile::SetMedications(const std::vector<std::string>& list) {
    WriteTextList(testSection_, ListMedications, true, list);
}

void TQuelvinProFile::GetComments(std::vector<std::string>& list) {
    ReadTextList(testSection_, ListComments, true, list);
}

void TQuelvinProFile::SetComments(const std::vector<std::string>& list) {
    WriteTextList(testSection_, ListComments, true, list);
}

void TQuelvinProFile::GetClinicalInterp(std::vector<std::string>& list) {
    ReadTextList(testSection_, ListClinicalInterp, true, list);
}

void TQuelvinProFile::SetClinicalInterp(const std::vector<std::string>& list) {
    WriteTextList(testSection_, ListClinicalInterp, true, list);
}

std::string TQuelvinProFile::GetAddressText() {
    // Any std::exception from reading the list yields an empty string, so callers that want text
    // never see the failure.
    try {
        std::vector<std::string> list;
        GetAddress(list);
        return JoinLines(list);
    } catch (const std::exception&) {
        return {};
    }
}

std::string TQuelvinProFile::GetMedicationsText() {
    try {
        std::vector<std::string> list;
        GetMedications(list);
        return JoinLines(list);
    } catch (const std::exception&) {
        return {};
    }
}

std::string TQuelvinProFile::GetCommentsText() {
    try {
        std::vector<std::string> list;
        GetComments(list);
        return JoinLines(list);
    } catch (const std::exception&) {
        return {};
    }
}

std::string TQuelvinProFile::GetClinicalInterpText() {
    try {
        std::vector<std::string> list;
        GetClinicalInterp(list);
        return JoinLines(list);
    } catch (const std::exception&) {
        return {};
    }
}

void TQuelvinProFile::GetStudyReason(int32_t& index, std::string& text) {
    // The outputs start as index -1 and empty text, which is what a closed file returns.
    index = -1;
    text.clear();
    if (!IsOpen()) return;
    index = ini_->ReadInteger(testSection_, KeyStudyReasonIndex, -1);
    text = ini_->ReadString(testSection_, KeyStudyReason, "");
}

void TQuelvinProFile::SetStudyReason(int32_t index, const std::string& text) {
    if (!IsOpen()) return;
    IniBatch batch(Writer());
    Writer().WriteInteger(testSection_, KeyStudyReasonIndex, index);
    // The reason is stored as one value, so its line breaks are turned into blanks.
    Writer().WriteString(testSection_, KeyStudyReason, LineBreaksToBlanks(text));
}

void TQuelvinProFile::GetPreStudyReadings(int k, int32_t& sys, int32_t& dia, int32_t& sys2, int32_t& dia2,
                                          TDateTime& date) {
    sys = dia = sys2 = dia2 = 0;
    date = 0;
    if (!IsOpen()) return;
    // Slot k names the keys: for k = 2, KeyPreStudySys + "2" holds the first systolic value and
    // KeyPreStudySys + "2a" the second.
    const std::string slot = std::to_string(k);
    sys = ini_->ReadInteger(testSection_, KeyPreStudySys + slot, 0);
    dia = ini_->ReadInteger(testSection_, KeyPreStudyDia + slot, 0);
    sys2 = ini_->ReadInteger(testSection_, KeyPreStudySys + slot + "a", 0);
    dia2 = ini_->ReadInteger(testSection_, KeyPreStudyDia + slot + "a", 0);
    date = ini_->ReadDateTime(testSection_, KeyPreStudyDate + slot, 0);
}

void TQuelvinProFile::SetPreStudyReadings(int k, int32_t sys, int32_t dia, int32_t sys2, int32_t dia2,
                                          TDateTime date) {
    if (!IsOpen()) return;
    const std::string slot = std::to_string(k);
    IniBatch batch(Writer());
    Writer().WriteInteger(testSection_, KeyPreStudySys + slot, sys);
    Writer().WriteInteger(testSection_, KeyPreStudyDia + slot, dia);
    Writer().WriteInteger(testSection_, KeyPreStudySys + slot + "a", sys2);
    Writer().WriteInteger(testSection_, KeyPreStudyDia + slot + "a", dia2);
    Writer().WriteDateTime(testSection_, KeyPreStudyDate + slot, date);
}

TMonitorDiagnostics TQuelvinProFile::GetDiagnostics() {
    TMonitorDiagnostics d;
    if (!IsOpen()) return d;
    const std::string& s = diagnosticsSection_;
    // A missing key reads as -1. Word values are cut to int16 and byte values to int8, so a stored
    // 200 reads back as -56.
    auto word = [&](const char* key) { return static_cast<int16_t>(ini_->ReadInteger(s, key, -1)); };
    auto byte = [&](const char* key) { return static_cast<int8_t>(ini_->ReadInteger(s, key, -1)); };
    d.TimeoutCount = word("Timeout count");
    d.RetryOffCount = word("Retry off count");
    d.ReinflateCount = word("Reinflate count");
    d.RetryCount = byte("Retry count");
    d.SQCount = word("SQCount");
    d.SQMean = word("SQMean");
    d.MaxSQ = byte("MaxSQ");
    d.MinSQ = byte("MinSQ");
    d.Spare1 = byte("Spare1");
    d.TimeCount = word("Time count");
    d.TimeMean = word("Time mean");
    d.MaxTime = byte("MaxTime");
    d.MinTime = byte("MinTime");
    d.Spare2 = byte("Spare2");
    return d;
}

uint8_t TQuelvinProFile::GetMerlo2Subtype() {
    // This accessor uses RequireOpen instead of the quiet return of the other getters.
    RequireOpen();
    return static_cast<uint8_t>(ini_->ReadTaggedInteger(testSection_, KeyMerlo2Subtype, 0));
}

void TQuelvinProFile::SetMerlo2Subtype(uint8_t subtype) {
    RequireOpen();
    Writer().WriteTaggedInteger(testSection_, KeyMerlo2Subtype, subtype);
}

// --- calipers ----------------------------------------------------------------------------------------------

bool TQuelvinProFile::LoadCalipers(TCalipersList& list) {
    if (!IsOpen()) return false;
    // Each item is "name|start|stop|enabled".
    std::vector<std::string> items;
    ini_->ReadTaggedList(testSection_, ListCalipers, items);
    // The list is cleared before parsing. A malformed item returns false with the earlier items
    // already added.
    list.Clear();
    for (const auto& item : items) {
        try {
            const std::size_t bar = item.find('|');
            TCalipersRec rec;
            rec.Name = Trimmed(item.substr(0, bar));
            std::string_view rest =
                bar == std::string::npos ? std::string_view() : std::string_view(item).substr(bar + 1);
            std::size_t next = rest.find('|');
            // An item without a bar has the whole item as its name and an empty rest, so it fails
            // here.
            if (next == std::string_view::npos) return false;
            // CaliperTime parses from the start of the field and reads at most 16 characters,
            // regardless of where the next bar sits.
            rec.StartTime = CaliperTime(rest);
            rest = rest.substr(next + 1);
            next = rest.find('|');
            if (next == std::string_view::npos) return false;
            rec.StopTime = CaliperTime(rest);
            rest = rest.substr(next + 1);
            // Only a field that begins with '1' enables the caliper; an empty field or any other
            // character leaves it off.
            rec.Enabled = !rest.empty() && rest.front() == '1';
            list.Add(rec);
        } catch (const Exception&) {
            return false;
        }
    }
    list.StudyBegin = GetTestBeginDate();
    list.StudyEnd = GetTestEndDate();
    // ItemIndex -1 leaves no caliper selected.
    list.ItemIndex = -1;
    return true;
}

bool TQuelvinProFile::SaveCalipers(const TCalipersList& list) {
    if (!IsOpen()) return false;
    std::vector<std::string> items;
    TCalipersRec rec;
    for (int i = 0; i < list.Count(); ++i) {
        list.GetItem(i, rec);
        // Always "/" and ":", whatever the user's settings; readers take the digits by position.
        items.push_back(CaliperName(rec.Name) + "|" + DateTimeToIniText(rec.StartTime) + "|" +
                        DateTimeToIniText(rec.StopTime) + "|" + (rec.Enabled ? "1" : "0"));
    }
    IniBatch batch(Writer());
    Writer().WriteTaggedList(testSection_, ListCalipers, items);
    // After the list changes, the file CRC is written again, inside the same batch.
    WriteFileCRC(0);
    return true;
}

}  // namespace quelvin
