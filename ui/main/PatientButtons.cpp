/*
 * Both edit buttons open the window's patient-information dialog on one page and, only when it
 * returns true, fill the patient and physician pages again; neither does anything while
 * StudyWritable is false.
 */
#include "ui/main/PatientButtons.h"

#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"

#include <string>

namespace quelvin {

namespace {

constexpr int kPatientPage = 0;
constexpr int kPhysicianPage = 1;
// Name and ID "*": the dialog keeps the file's.
constexpr const char* kKeepFileValue = "*";

bool MayEdit(const TfrmMain& window) {
    return window.StudyWritable();
}

void EditPage(TfrmMain& window, const std::string& name, const std::string& id, int page) {
    if (!window.Services().ShowPatientInfoDialog(window, name, id, page)) return;
    window.ShowPatientPage();
    window.ShowPhysicianPage();
}

}  // namespace

void EditPatientInfo(TfrmMain& window) {
    if (!MayEdit(window)) return;
    const TQuelvinProPatientData patient = StudyFile().GetPatientData();
    EditPage(window, patient.Name, patient.ID, kPatientPage);
}

void EditPhysicianInfo(TfrmMain& window) {
    if (!MayEdit(window)) return;
    // The physician page passes "*" for name and ID instead of reading the patient's, so the
    // dialog keeps those already in the file.
    EditPage(window, kKeepFileValue, kKeepFileValue, kPhysicianPage);
}

}  // namespace quelvin
