#pragma once
// The actions a command file can ask for, how the generic ones map to a monitor generation, and the result
// codes and fixed texts the command-file run writes for the calling program (which reads them, so they are
// English and never translated).

#include <cstdint>
#include <string>
#include <string_view>

namespace quelvin {

enum class TActionKind : uint8_t {
    None = 0,  // empty or not in the table
    M1Upload = 1,
    M1Download = 2,
    M2Upload = 3,
    M2Download = 4,
    QuelDownload = 5,
    Upload = 6,
    Download = 7,
    Open = 8,
    ExportAscii = 9,
    Pdf = 10,
    Print = 11,
};

// The kind of an action text: ASCII lower case, compared with the table's names; None when no name fits.
TActionKind ActionKindOf(std::string_view actionText);

// "upload" runs as M2Upload when "Device" is 3; "download" as M2Download when it is 3 and as QuelDownload
// when it is 1. Every other kind and device leaves the kind as it is.
TActionKind MapActionForDevice(TActionKind kind, int32_t device);

// Whether the run carries out a kind (after the device mapping); every other kind is refused with code 3.
bool ActionRuns(TActionKind kind);

// Result codes of the result file.
enum ActionResultCode : int32_t {
    arOK = 0,                  // program study or download succeeded
    arUploadFailed = 1,        // with the failure text
    arDownloadFailed = 2,      // with the failure text
    arRefusedAction = 3,       // RefusedActionText
    arPatientFileMissing = 4,  // PatientFileMissingText
    arOutputFileMissing = 5,   // OutputFileMissingText
    arActionFailed = 6,        // ActionFailedText + the failure's message
};

inline constexpr const char* UploadOKText = "M2 upload ok";
inline constexpr const char* DownloadOKText = "M2 download ok";
inline constexpr const char* NoActionText = "No action specified.";
inline constexpr const char* PatientFileMissingText = "Patient file name missing.";
inline constexpr const char* OutputFileMissingText = "Output file name missing.";
inline constexpr const char* ActionFailedText = "Action failed: ";
// Written with code 3 by a second instance started with a command file.
inline constexpr const char* AnotherInstanceText = "Another instance is running.";
// Written with code 2 when the download's "Patient File" is held by another program.
inline constexpr const char* PatientFileInUseText = "Patient file in use.";
// Written with code 2 when the download's "Patient File" cannot be locked for another reason than another
// program (its folder takes no lock file); the path, then the failing call and the system's reason.
inline constexpr const char* PatientFileNotLockedText = "Patient file cannot be locked: %s: %s";
// An output file refused by TActionFile::IsRefusedOutputFile; %s is its name (a Format pattern).
inline constexpr const char* OutputFileRefusedText = "Output file refused: %s";
// Why a report of a command file failed (written with code 6 after ActionFailedText); %s through Format.
inline constexpr const char* ReportAbortedText = "Report aborted.";
inline constexpr const char* NoUsablePrinterText = "No usable printer.";
inline constexpr const char* PrinterNotFoundText = "Printer not found: %s";
// The file's name, then the reason.
inline constexpr const char* PdfNotWrittenText = "PDF file not written: %s: %s";
// A printer that failed; what the printing system said goes to the log only.
inline constexpr const char* PrintingFailedText = "Printing failed.";
// A command file larger than kMaxCommandFileBytes (written with code 6 after ActionFailedText): its size, the
// limit.
inline constexpr const char* CommandFileTooLargeText = "Command file too large: %d bytes (at most %d).";
// An existing "Output File" whose content is not an earlier output of the same action (code 6 after
// ActionFailedText): its full path.
inline constexpr const char* OutputFileNotEarlierOutputText =
    "Output file exists and is not an earlier output of this action: %s";
// A page range chosen before the report existed that holds none of its pages: first, last, page count.
inline constexpr const char* PagesNotInReportText =
    "Pages %d to %d are not in the report, which has %d pages.";

// "Unknown action: " followed by the action text as written, or "No action specified." for an empty one.
std::string RefusedActionText(std::string_view actionAsWritten);

}  // namespace quelvin
