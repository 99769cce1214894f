#pragma once
// The fixed names of the study-file format: sections, keys, signatures and the prefix of encrypted texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvin::studyfile {

inline const std::string HeaderSection = "QUELVIN PRO";
inline const std::string PatientSection = "PATIENT DATA";
inline const std::string TestSectionPrefix = "TEST ";
inline const std::string DiagnosticsSectionPrefix = "DIAGNOSTICS ";

// "QUELVIN PRO"
inline const std::string KeySignature = "Signature";
inline const std::string KeyFileCRC = "FileCRC";
inline const std::string KeyThresholdStandard = "Threshold standard";
inline const std::string SignatureFormat1 = "Format 1";
inline const std::string SignatureFormat2 = "Format 2";

// "PATIENT DATA"
inline const std::string KeyName = "Name";
inline const std::string KeyID = "ID";
inline const std::string KeyPhone = "Phone";
inline const std::string KeyRace = "Race";
inline const std::string KeyGender = "Gender";
inline const std::string KeyBirthday = "Birthday";
inline const std::string KeyHeight = "Height";
inline const std::string KeyWeight = "Weight";
inline const std::string KeyAwakeSysThresh = "AwakeSysThresh";
inline const std::string KeyAwakeDiaThresh = "AwakeDiaThresh";
inline const std::string KeyAsleepSysThresh = "AsleepSysThresh";
inline const std::string KeyAsleepDiaThresh = "AsleepDiaThresh";
inline const std::string ListAddress = "Addr";
inline constexpr int AddressLines = 10;

// "TEST n": tagged
inline const std::string KeyCount = "Count";
inline const std::string KeyTestBeginDate = "TestBeginDate";
inline const std::string KeyTestEndDate = "TestEndDate";
inline const std::string KeyKestrelboxConfig = "QuelConfig";
inline const std::string KeyMerlo1Config = "MerloConfig";
inline const std::string KeyMerlo2Config = "Merlo2Config";
inline const std::string KeyMerlo2ConfigOld = "MerloIIConfig";  // read, never written
inline const std::string KeyMerlo2Subtype = "Merlo2Subtype";
inline const std::string KeyDownloadDate = "DownloadDate";  // written by the study-file library
inline const std::string ListMedications = "Medications";
inline const std::string ListComments = "Comments";
inline const std::string ListClinicalInterp = "Clinical Interp";
inline const std::string ListCalipers = "Calipers rec";
// "TEST n": untagged
inline const std::string KeyReferringPhys = "ReferringPhys";
inline const std::string KeyInterpretingPhys = "InterprettingPhys";  // spelled so in every file
inline const std::string KeyPreStudySys = "Pre Study Sys";
inline const std::string KeyPreStudyDia = "Pre Study Dia";
inline const std::string KeyPreStudyDate = "Pre Study Date";
inline const std::string KeyStudyReasonIndex = "Study reason index";
inline const std::string KeyStudyReason = "Study reason";

// Encrypted personal texts begin with these seven characters; other values are plain.
inline const std::string EncryptedPrefix = "09$*@+~";

// The engine refuses line breaks in values: free texts keep their words on one line, each line break (CR LF,
// LF or CR) becoming one blank.
inline std::string LineBreaksToBlanks(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
    }
    return line;
}

// Tags have four digits, so test numbers above this cannot be told apart.
inline constexpr int MaxTestNumber = 9999;

// The test number of a section named `section` ("TEST n", n from 1 without leading zeros, at most four
// digits), or 0.
int32_t TestNumberOfSection(std::string_view section);

// The stored "FileCRC" text read as hexadecimal: 0 when empty, none when it is no number of 32 bits (a sign,
// another character, too large).
std::optional<uint32_t> ParseStoredFileCRC(std::string_view text);

}  // namespace quelvin::studyfile
