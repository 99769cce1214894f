// The command file another program hands over: any bytes read as one and asked every question the program
// asks. The result file it may name is never written: its name comes from the input and could be any file.

#include "FuzzSupport.h"

#include "core/commandfile/ActionFile.h"

#include <string>
#include <vector>

using namespace quelvin;
using fuzzsupport::Try;

// Writes the input bytes to a scratch file, opens that file as a TActionFile and calls each of its
// getters and ReadLines, keeping no result, so only a failure while parsing or answering shows.
// One vector receives every list answer, so each call gets it as the previous one left it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    // TActionFile is constructed from a path, not from bytes, so each input is first written to a
    // file.
    const std::string path = fuzzsupport::WriteScratch("fuzz.cmd", data, size);

    // One Try wraps construction and every call, so if one throws, the calls after it are skipped
    // for this input.
    Try([&] {
        // Being const, the file can only be asked through const members, so no question can change
        // what the next one reads.
        const TActionFile file(path);
        std::vector<std::string> list;
        file.GetAction();
        file.GetActionCode();
        file.GetOutputFile();
        file.GetResultFile();
        file.GetPatientFile();
        file.GetTestNumber();
        file.GetAutomaticDialog();
        file.GetAutomaticClose();
        file.GetSerialPort();
        file.GetPrinterName();
        file.GetPatientName();
        file.GetPatientID();
        file.GetPatientBirthday();
        file.GetPatientGender();
        file.GetPatientHeight();
        file.GetPatientWeight();
        file.GetPatientPhone();
        file.GetPatientRace();
        file.GetReferringPhysician();
        file.GetInterpretingPhysician();
        file.GetPatientAddress(list);
        file.GetPatientMedications(list);
        file.GetPatientHistory(list);
        file.GetInterpretation(list);
        file.GetMaxPressure();
        file.GetAwakeTime();
        file.GetAsleepTime();
        file.GetSpecialStartTime();
        file.GetSpecialEndTime();
        file.GetAwakeInterval();
        file.GetAsleepInterval();
        file.GetSpecialInterval();
        file.GetAutoStartStudy();
        file.GetDisplayEnabled();
        file.GetFixedIntervals();
        file.GetStartKeyEnabled();
        file.GetReportFormat();
        file.GetOverrideAll();
        file.GetExportAllEdited();
        file.GetExportAwakeEdited();
        file.GetExportAsleepEdited();
        file.GetExportAllOmitted();
        file.GetExportAwakeOmitted();
        file.GetExportAsleepOmitted();
        file.GetExportConfiguration();
        file.GetExportStatistics();
        file.GetExportDemographics();
        file.GetExportQuoteStrings();
        file.GetExportQuoteNumbers();
        file.GetExportDelimiter();
        // Reads the lines stored under the section Data with the key Line, into the same vector
        // the list getters used.
        file.ReadLines("Data", "Line", list);
        file.HasResultFile();
    });
    return 0;
}
