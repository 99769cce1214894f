// The patient and physician pages and the status bar of the shown study.
#include "ui/MainWindow.h"

#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "platform/TextCodec.h"
#include "ui_MainWindow.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>

#include <array>
#include <exception>
#include <functional>

namespace quelvin {

namespace {

// Five pre-study slots each have a date and a first pair, but only the first three have a second
// pair; the padding is in pixels.
constexpr int kPreStudySlots = 5;
constexpr int kPreStudySecondPairs = 3;
constexpr int kStatusPanelPadding = 10;
// Shown in a status panel whose value raised while it was read.
constexpr const char* kUnreadable = "---";

// Converts each CP1252 line and joins them with newlines and no trailing one; an empty list gives
// empty text.
QString Lines(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list << FromCp1252(line);
    return list.join(QLatin1Char('\n'));
}

// The date format string is resource 153.
std::string DateText(TDateTime value) {
    return FormatDateTime(GetResourceString(153), value);
}

// A pre-study slot that was never filled holds 0 for its date and values: shown empty, not as 12/30/1899
// and "  0/  0".
std::string PreStudyDate(TDateTime value) {
    return value == 0 ? std::string() : DateText(value);
}

// Each value is padded to three places: 120 and 80 give "120/ 80".
std::string PreStudyPair(int32_t sys, int32_t dia) {
    return sys == 0 && dia == 0 ? std::string() : Format("%3d/%3d", {sys, dia});
}

}  // namespace

// The fields are emptied first: a page whose reading raises shows nothing of the study shown before.
void TfrmMain::ShowPatientPage() {
    // fields and values are in the same order, and field i gets value i, so a change to one array
    // must be matched in the other.
    const std::array<QLineEdit*, 8> fields{ui->txtPatientName,     ui->txtPatientID,     ui->txtPatientPhone,
                                           ui->txtPatientBirthday, ui->txtPatientGender, ui->txtPatientRace,
                                           ui->txtPatientHeight,   ui->txtPatientWeight};
    for (QLineEdit* field : fields) field->clear();
    ui->txtPatientAddress->clear();

    TQuelvinProFile& study = StudyFile();
    // The patient data is copied into a local, so the pointers in values stay valid through the
    // loop.
    const TQuelvinProPatientData patient = study.GetPatientData();
    const std::array<const std::string*, 8> values{&patient.Name,     &patient.ID,     &patient.Phone,
                                                   &patient.Birthday, &patient.Gender, &patient.Race,
                                                   &patient.Height,   &patient.Weight};
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->setText(FromCp1252(*values[i]));
    std::vector<std::string> address;
    study.GetAddress(address);
    ui->txtPatientAddress->setPlainText(Lines(address));
}

void TfrmMain::ShowPhysicianPage() {
    // Clears all six fields and puts the details page back on nbPageNone before anything is read,
    // so a study that raises shows nothing of the study before.
    for (QPlainTextEdit* field :
         {ui->txtPhysicianComments, ui->txtMedications, ui->txtPhysicianInterpretation})
        field->clear();
    for (QLineEdit* field : {ui->txtReferringPhysician, ui->txtInterpretingPhysician, ui->txtReasonForTest})
        field->clear();
    ui->nbReasonForTestDetails->setCurrentWidget(ui->nbPageNone);

    TQuelvinProFile& study = StudyFile();
    std::vector<std::string> lines;
    study.GetComments(lines);
    ui->txtPhysicianComments->setPlainText(Lines(lines));
    lines.clear();
    study.GetMedications(lines);
    ui->txtMedications->setPlainText(Lines(lines));
    lines.clear();
    study.GetClinicalInterp(lines);
    ui->txtPhysicianInterpretation->setPlainText(Lines(lines));
    ui->txtReferringPhysician->setText(FromCp1252(study.GetReferringPhysician()));
    ui->txtInterpretingPhysician->setText(FromCp1252(study.GetInterpretingPhysician()));

    // Starting at -1 keeps the pre-study branch off unless GetStudyReason sets reason to 0.
    int32_t reason = -1;
    std::string reasonText;
    study.GetStudyReason(reason, reasonText);
    ui->txtReasonForTest->setText(FromCp1252(reasonText));
    // Only reason 0 fills the pre-study readings; any other reason leaves the details on
    // nbPageNone.
    if (reason != 0) return;

    const std::array<QLineEdit*, kPreStudySlots> dates{ui->txtPreStudyDate1, ui->txtPreStudyDate2,
                                                       ui->txtPreStudyDate3, ui->txtPreStudyDate4,
                                                       ui->txtPreStudyDate5};
    const std::array<QLineEdit*, kPreStudySlots> first{
        ui->txtPreStudyBP1, ui->txtPreStudyBP2, ui->txtPreStudyBP3, ui->txtPreStudyBP4, ui->txtPreStudyBP5};
    const std::array<QLineEdit*, kPreStudySecondPairs> second{ui->txtPreStudyBP1a, ui->txtPreStudyBP2a,
                                                              ui->txtPreStudyBP3a};
    // Slots are numbered 1 to 5 for the study and 0 to 4 for the arrays; the second pair is read
    // into every slot but shown only in slots 1 to 3.
    for (int k = 1; k <= kPreStudySlots; ++k) {
        int32_t sys = 0, dia = 0, sys2 = 0, dia2 = 0;
        TDateTime date = 0;
        study.GetPreStudyReadings(k, sys, dia, sys2, dia2, date);
        const auto slot = static_cast<std::size_t>(k - 1);
        dates[slot]->setText(FromCp1252(PreStudyDate(date)));
        first[slot]->setText(FromCp1252(PreStudyPair(sys, dia)));
        if (k <= kPreStudySecondPairs) second[slot]->setText(FromCp1252(PreStudyPair(sys2, dia2)));
    }
    // The WCH page is brought up only after every slot is filled, so a slot that raises leaves the
    // none page showing.
    ui->nbReasonForTestDetails->setCurrentWidget(ui->nbPageWCH);
}

// Each panel reads its own value, so one that cannot be read leaves the others filled.
void TfrmMain::ShowStatusBar() {
    TQuelvinProFile& study = StudyFile();
    // In panel order: patient name, patient ID, test begin date, file name; the name and the ID
    // each read the patient data on their own.
    const std::array<std::function<std::string()>, 4> values{
        [&study] { return study.GetPatientData().Name; },
        [&study] { return study.GetPatientData().ID; },
        [&study] { return DateText(study.GetTestBeginDate()); },
        [&study] { return study.FileName(); },
    };
    const QFontMetrics metrics(ui->StatusBar->font());
    // Stops at the shorter of the four values and the panels, so missing panels just drop the
    // later values.
    for (std::size_t i = 0; i < values.size() && i < statusPanels_.size(); ++i) {
        QString text;
        try {
            text = FromCp1252(values[i]());
        } catch (const std::exception&) {
            text = QString::fromLatin1(kUnreadable);
        }
        statusPanels_[i]->setText(text);
        // Each panel is sized to its text plus 10 pixels: text 90 pixels wide gives a panel 100
        // pixels wide.
        statusPanels_[i]->setFixedWidth(metrics.horizontalAdvance(text) + kStatusPanelPadding);
    }
}

}  // namespace quelvin
