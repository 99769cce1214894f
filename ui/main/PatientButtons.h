#pragma once
// The patient and physician pages' edit buttons: the patient-information dialog on the shown study, and the
// two pages filled again after OK. Nothing while the study may not be written (the buttons are disabled
// then).

namespace quelvin {

class TfrmMain;

void EditPatientInfo(TfrmMain& window);
void EditPhysicianInfo(TfrmMain& window);

}  // namespace quelvin
