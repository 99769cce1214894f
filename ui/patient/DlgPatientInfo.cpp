/*
 * Edits a study's patient data, physicians, medications, comments, interpretation, reason for test
 * and pre-study readings in one modal dialog. Run calls Prepare, which loads the study into the
 * widgets and sets up the tabs and the medication dictionaries. Run then runs the dialog, and only
 * on OK does SaveToStudy gather every widget's value and write them all to the study. OK, Enter on
 * a button and Escape are handled by the dialog's own code through an application-wide key filter,
 * and OK first requires a name and an ID. The medications frame's search list closes whenever the
 * page or the focus moves away from it.
 */
#include "ui/patient/DlgPatientInfo.h"

#include "ui_DlgPatientInfo.h"

#include "core/fs/ProgramFolder.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/text/CharSet.h"
#include "platform/DatePattern.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/patient/FrameBPAndTimeArray.h"
#include "ui/patient/FrameMedications.h"
#include "ui/widgets/BitBtnWithColor.h"
#include "ui/widgets/LengthFilter.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>

#include <array>

namespace quelvin {

namespace {

constexpr int kShortDateText = 153;
constexpr int kNoNameText = 170;
constexpr int kNoIDText = 171;
constexpr int kPatientCaptionText = 228;
constexpr int kPhysicianCaptionText = 229;
// Dialog result codes: Run turns any result other than kModalOk into kModalCancel.
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int kPatientPage = 0;

// The edit's text in code page 1252, the encoding the study file's strings use.
std::string Text(const QLineEdit* edit) {
    return ToCp1252(edit->text());
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Everything the dialog writes, gathered before the first write.
struct StudyValues {
    TQuelvinProPatientData Patient;
    std::string Referring;
    std::string Interpreting;
    std::vector<std::string> Medications;
    std::vector<std::string> Interpretation;
    std::vector<std::string> Comments;
    // -1 means no list entry is selected, as QComboBox reports it.
    int32_t ReasonIndex = -1;
    std::string Reason;
    // One pre-study slot: two readings and a date.
    struct Slot {
        int32_t Sys = 0, Dia = 0, SysA = 0, DiaA = 0;
        TDateTime Date = 0;
    };
    std::array<Slot, TFrameBPAndTimeArray::SlotCount> Slots;
};

}  // namespace

// Splits the memo at line breaks, where a single trailing break ends the last line rather than
// starting an empty one: "a\nb\n" gives {"a","b"} and "a\n\n" gives {"a",""}. An empty memo gives
// no lines.
std::vector<std::string> MemoLines(const QPlainTextEdit* memo) {
    const QString text = memo->toPlainText();
    std::vector<std::string> lines;
    if (text.isEmpty()) return lines;
    QStringList parts = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) parts.removeLast();
    for (const QString& part : parts) lines.push_back(ToCp1252(part));
    return lines;
}

// Joins the lines with breaks, so {"a",""} becomes "a\n\n", which MemoLines reads back as the same
// two lines.
void SetMemoLines(QPlainTextEdit* memo, const std::vector<std::string>& lines) {
    QStringList parts;
    for (const std::string& line : lines) parts.append(FromCp1252(line));
    QString text = parts.join(QLatin1Char('\n'));
    // An empty last line needs a break after it, or MemoLines would drop it as the break at the very end.
    if (!lines.empty() && lines.back().empty()) text += QLatin1Char('\n');
    memo->setPlainText(text);
}

TdlgPatientInfo::TdlgPatientInfo(QWidget* parent, const std::string& programFolder)
    : QDialog(parent), ui_(std::make_unique<Ui::dlgPatientInfo>()) {
    ui_->setupUi(this);
    // Without a loaded resource library, the form keeps its designer texts and icon.
    if (ResourceObject != nullptr) {
        LocalizeForm(*ResourceObject, this);
        setWindowIcon(LoadIcon(*ResourceObject, "QUELVIN"));
    }
    // The standard pictures of OK, Cancel and Help, without the kinds' roles: OK must check name and ID
    // first, and Enter in a field must not close the dialog.
    for (const auto& [button, glyph] :
         {std::pair{ui_->btOkay, "BBCOK"}, std::pair{ui_->btCancel, "BBCCANCEL"},
          std::pair{ui_->btHelp, "BBCHELP"}}) {
        button->SetGlyph(QPixmap(QStringLiteral(":/glyphs/%1.png").arg(QLatin1String(glyph))));
        button->SetNumGlyphs(2);
    }
    // Caps the name and the ID at the study file's field lengths.
    new LengthFilter(ui_->edPatientName, kPatientNameLength);
    new LengthFilter(ui_->edPatientID, kPatientIDLength);

    // An empty program folder falls back to the executable's folder for the medications frame.
    MedTool().FormCreate(this, programFolder.empty() ? GetExeDir() : programFolder);
    // A medication chosen in the frame is written into the medications memo by AddMedicationText.
    MedTool().OnAddMedication = [this](TfrmMedications&, const QString& text, int mode) {
        AddMedicationText(text, mode);
    };

    connect(ui_->btOkay, &QPushButton::clicked, this, Guarded([this](bool) { btOkayClick(); }));
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    connect(ui_->btHelp, &QPushButton::clicked, this, Guarded([this](bool) { btHelpClick(); }));
    connect(ui_->PageControl, &QTabWidget::currentChanged, this,
            Guarded([this](int) { PageControlChange(); }));
    connect(ui_->comboReasonForTest, &QComboBox::currentTextChanged, this,
            Guarded([this](const QString&) { comboReasonForTestChange(); }));
    // The connection is kept so that the destructor can cut it before the widgets go.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget*, QWidget* now) { FocusChanged(now); });
    // Key preview: the form sees each key before the widget it is meant for.
    qApp->installEventFilter(this);
}

TdlgPatientInfo::~TdlgPatientInfo() {
    // The widgets' destruction below moves the focus; this object is no dialog by then.
    disconnect(focusWatch_);
    qApp->removeEventFilter(this);
    // Pairs the FormCreate call in the constructor.
    MedTool().FormDestroy();
}

TFrameBPAndTimeArray& TdlgPatientInfo::PreStudy() const {
    return *ui_->PreStudy;
}

TfrmMedications& TdlgPatientInfo::MedTool() const {
    return *ui_->medTool;
}

void TdlgPatientInfo::Prepare(const std::string& name, const std::string& id, TQuelvinProFile& study,
                              int page, TConfigFile& settings) {
    // The page is made current before any tab is hidden below, so the requested tab is already
    // current.
    ui_->PageControl->setCurrentIndex(page);
    // LoadFromStudy also fills the name and ID; the lines below override them unless the caller
    // passed kKeepStoredValue.
    LoadFromStudy(study);

    const bool keepName = name == kKeepStoredValue;
    if (!keepName) ui_->edPatientName->setText(FromCp1252(name));
    // A kept value is shown read-only, so it cannot be edited.
    ui_->edPatientName->setReadOnly(keepName);
    const bool keepID = id == kKeepStoredValue;
    if (!keepID) ui_->edPatientID->setText(FromCp1252(id));
    ui_->edPatientID->setReadOnly(keepID);

    // Every tab shows while the ID is editable; the requested one always. The requested tab is never hidden
    // on the way: hiding the current tab would make another one current.
    for (int i = 0; i < ui_->PageControl->count(); ++i)
        ui_->PageControl->setTabVisible(i, !keepID || i == page);

    // The frame is cleared, and its three dictionaries are reloaded from the settings on each
    // Prepare.
    MedTool().Clear();
    MedTool().LoadMedsDictionary(settings.GetMedsDictionary());
    MedTool().LoadDosageDictionary(settings.GetDosageDictionary());
    MedTool().LoadFreqDictionary(settings.GetFreqDictionary());
}

int TdlgPatientInfo::Run(const std::string& name, const std::string& id, TQuelvinProFile& study, int page,
                         TConfigFile& settings) {
    Prepare(name, id, study, page, settings);
    // The result is reset so that a code left from an earlier run cannot read as OK.
    setResult(0);
    const int result = exec() == kModalOk ? kModalOk : kModalCancel;
    // The study is written only after OK, once the dialog has closed.
    if (result == kModalOk) SaveToStudy(study);
    return result;
}

void TdlgPatientInfo::LoadFromStudy(TQuelvinProFile& study) {
    const TQuelvinProPatientData patient = study.GetPatientData();
    ui_->edPatientName->setText(FromCp1252(patient.Name));
    ui_->edPatientID->setText(FromCp1252(patient.ID));
    // Address lines at the end that are blank after trimming are dropped before display; blank
    // lines between others are kept.
    std::vector<std::string> address(patient.Address.begin(), patient.Address.end());
    while (!address.empty() && TrimBlanksAndControls(address.back()).empty()) address.pop_back();
    SetMemoLines(ui_->memoPatientAddress, address);
    ui_->edPatientPhone->setText(FromCp1252(patient.Phone));
    ui_->edPatientGender->setText(FromCp1252(patient.Gender));
    ui_->edPatientBirthday->setText(FromCp1252(patient.Birthday));
    ui_->edPatientRace->setText(FromCp1252(patient.Race));
    ui_->edPatientHeight->setText(FromCp1252(patient.Height));
    ui_->edPatientWeight->setText(FromCp1252(patient.Weight));

    ui_->edReferringPhysician->setText(FromCp1252(study.GetReferringPhysician()));
    ui_->edInterpretingPhysician->setText(FromCp1252(study.GetInterpretingPhysician()));

    std::vector<std::string> lines;
    study.GetMedications(lines);
    SetMemoLines(ui_->memoMedications, lines);
    lines.clear();
    study.GetComments(lines);
    SetMemoLines(ui_->memoPhysicianComments, lines);
    lines.clear();
    study.GetClinicalInterp(lines);
    SetMemoLines(ui_->memoPhysicianInterpretation, lines);

    int32_t reasonIndex = -1;
    std::string reason;
    study.GetStudyReason(reasonIndex, reason);
    // A stored index past the combo's entries selects nothing.
    ui_->comboReasonForTest->setCurrentIndex(reasonIndex < ui_->comboReasonForTest->count() ? reasonIndex
                                                                                            : -1);
    // The stored text is set after the index, so a typed reason that is not in the list still
    // shows.
    ui_->comboReasonForTest->setEditText(FromCp1252(reason));
    // Called directly because the combo emits currentTextChanged only when the text actually
    // changes.
    comboReasonForTestChange();

    const int thisYear = QDate::currentDate().year();
    for (int k = 1; k <= TFrameBPAndTimeArray::SlotCount; ++k) {
        int32_t sys = 0, dia = 0, sys2 = 0, dia2 = 0;
        TDateTime date = 0;
        study.GetPreStudyReadings(k, sys, dia, sys2, dia2, date);
        PreStudy().SetSys(k, sys);
        PreStudy().SetDia(k, dia);
        PreStudy().SetSysA(k, sys2);  // slots 4 and 5 have no second reading: ignored there
        PreStudy().SetDiaA(k, dia2);
        // A missing date (0) shows as 1 January of the current year.
        PreStudy().SetDate(k, date == 0 ? EncodeDate(thisYear, 1, 1) : date);
    }
    // Sets the title for the current page and closes any open search list.
    PageControlChange();
}

void TdlgPatientInfo::SaveToStudy(TQuelvinProFile& study) {
    StudyValues v;
    v.Patient = study.GetPatientData();  // keeps the four thresholds, which the dialog does not show
    v.Patient.Name = Text(ui_->edPatientName);
    v.Patient.ID = Text(ui_->edPatientID);
    const std::vector<std::string> address = MemoLines(ui_->memoPatientAddress);
    // The address has a fixed number of lines: extra memo lines are dropped, and missing ones are
    // stored as empty strings; for example, two memo lines fill the first two lines and blank the
    // rest.
    for (std::size_t i = 0; i < v.Patient.Address.size(); ++i)
        v.Patient.Address[i] = i < address.size() ? address[i] : std::string();
    v.Patient.Phone = Text(ui_->edPatientPhone);
    v.Patient.Gender = Text(ui_->edPatientGender);
    v.Patient.Birthday = Text(ui_->edPatientBirthday);
    v.Patient.Race = Text(ui_->edPatientRace);
    v.Patient.Height = Text(ui_->edPatientHeight);
    v.Patient.Weight = Text(ui_->edPatientWeight);
    v.Referring = Text(ui_->edReferringPhysician);
    v.Interpreting = Text(ui_->edInterpretingPhysician);
    v.Medications = MemoLines(ui_->memoMedications);
    v.Interpretation = MemoLines(ui_->memoPhysicianInterpretation);
    v.Comments = MemoLines(ui_->memoPhysicianComments);
    v.ReasonIndex = ui_->comboReasonForTest->currentIndex();
    v.Reason = ToCp1252(ui_->comboReasonForTest->currentText());
    for (int k = 1; k <= TFrameBPAndTimeArray::SlotCount; ++k) {
        StudyValues::Slot& slot = v.Slots[static_cast<std::size_t>(k - 1)];
        slot.Sys = PreStudy().GetSys(k);
        slot.Dia = PreStudy().GetDia(k);
        slot.SysA = PreStudy().GetSysA(k);  // 0 for slots 4 and 5
        slot.DiaA = PreStudy().GetDiaA(k);
        slot.Date = PreStudy().GetDate(k);
    }

    // Every value was read before this point, so the writes run back to back while batch is held;
    // it lives until the function returns, past the signature and CRC writes.
    auto batch = study.Batch();
    study.SetPatientData(v.Patient);
    study.SetReferringPhysician(v.Referring);
    study.SetInterpretingPhysician(v.Interpreting);
    study.SetMedications(v.Medications);
    study.SetClinicalInterp(v.Interpretation);
    study.SetComments(v.Comments);
    study.SetStudyReason(v.ReasonIndex, v.Reason);
    for (int k = 1; k <= TFrameBPAndTimeArray::SlotCount; ++k) {
        const StudyValues::Slot& slot = v.Slots[static_cast<std::size_t>(k - 1)];
        study.SetPreStudyReadings(k, slot.Sys, slot.Dia, slot.SysA, slot.DiaA, slot.Date);
    }
    // The signature and the file CRC are written last, after every data field.
    study.SetFormat2Signature();
    study.WriteFileCRC(0);
}

bool TdlgPatientInfo::CheckNameAndID() {
    // The name is checked before the ID, and only the first empty field is reported.
    for (const auto& [edit, text] :
         {std::pair{ui_->edPatientName, kNoNameText}, std::pair{ui_->edPatientID, kNoIDText}}) {
        if (!edit->text().isEmpty()) continue;
        // Switches to the patient page first, so the field that gets focus is visible when the
        // warning shows.
        ui_->PageControl->setCurrentWidget(ui_->tabPatientInfo);
        edit->setFocus();
        ShowWarning(ToCp1252(windowTitle()), GetResourceString(text));
        return false;
    }
    return true;
}

void TdlgPatientInfo::btOkayClick() {
    if (CheckNameAndID()) done(kModalOk);
}

void TdlgPatientInfo::btHelpClick() {
    // Without a help system, the button does nothing.
    if (HelpSystem != nullptr) HelpSystem->ShowTopic(kPatientInfoHelpTopic);
}

// Closing the window ends the dialog here with the cancel code.
void TdlgPatientInfo::reject() {
    done(kModalCancel);
}

void TdlgPatientInfo::PageControlChange() {
    const bool patient = ui_->PageControl->currentWidget() == ui_->tabPatientInfo;
    setWindowTitle(FromCp1252(GetResourceString(patient ? kPatientCaptionText : kPhysicianCaptionText)));
    // Changing the page also closes the medications search list.
    CloseMedicationSearch();
}

void TdlgPatientInfo::comboReasonForTestChange() {
    QComboBox* combo = ui_->comboReasonForTest;
    const std::string typed = TrimBlanksAndControls(ToCp1252(combo->currentText()));
    // Only the typed text matching the first combo entry, after trimming, shows the details page
    // with the date pickers; any other text shows the empty page.
    if (combo->count() > 0 && typed == ToCp1252(combo->itemText(0))) {
        ui_->nbReasonForTestDetails->setCurrentWidget(ui_->nbPageWCH);
        // The pickers on that page get the current short date pattern.
        SetDateFormats();
    } else {
        ui_->nbReasonForTestDetails->setCurrentWidget(ui_->nbPageNone);
    }
}

// The language library's short date pattern ("mm/dd/yyyy") as the pickers' display format; without a
// pattern the pickers keep the one they have.
void TdlgPatientInfo::SetDateFormats() {
    const QString pattern = FromCp1252(GetResourceString(kShortDateText));
    if (!pattern.isEmpty()) PreStudy().SetDisplayFormat(DatePatternToQtFormat(pattern));
}

void TdlgPatientInfo::AddMedicationText(const QString& text, int mode) {
    QPlainTextEdit* memo = ui_->memoMedications;
    // Mode 0 adds the text as a new line; modes 1 and 2 append it after a space; any other mode
    // changes no text and only moves the cursor.
    if (mode == 0) {
        std::vector<std::string> lines = MemoLines(memo);
        lines.push_back(ToCp1252(text));
        SetMemoLines(memo, lines);
    } else if (mode == 1 || mode == 2) {
        memo->setPlainText(memo->toPlainText() + QLatin1Char(' ') + text);
    }
    // The cursor moves to the end, so the added text is in view.
    memo->moveCursor(QTextCursor::End);
    memo->ensureCursorVisible();
}

void TdlgPatientInfo::CloseMedicationSearch() {
    MedTool().CloseSearch(false);
}

void TdlgPatientInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows that the program triggers, such as exec, set the date format and the focus;
    // spontaneous ones from the window system leave the focus where it was.
    if (!event->spontaneous()) FormShow();
}

void TdlgPatientInfo::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The pattern is applied again each time the dialog becomes active, so a pattern changed in
    // the meantime takes effect.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) SetDateFormats();
}

void TdlgPatientInfo::FormShow() {
    SetDateFormats();
    // On the patient page, focus goes to the first editable field of name and ID, else to the
    // address; on the physician page it goes to the comments, or to OK when they are disabled.
    if (ui_->PageControl->currentWidget() == ui_->tabPatientInfo) {
        if (!ui_->edPatientName->isReadOnly())
            ui_->edPatientName->setFocus();
        else if (!ui_->edPatientID->isReadOnly())
            ui_->edPatientID->setFocus();
        else
            ui_->memoPatientAddress->setFocus();
    } else if (ui_->memoPhysicianComments->isEnabled()) {
        ui_->memoPhysicianComments->setFocus();
    } else {
        ui_->btOkay->setFocus();
    }
}

// Entering another field of the physician page closes the medications search list.
void TdlgPatientInfo::FocusChanged(QWidget* now) {
    // Focus leaving the dialog's physician page, or cleared, changes nothing.
    if (now == nullptr || !ui_->tabPhysicianInfo->isAncestorOf(now)) return;
    // Focus inside the medications frame keeps its search list open.
    if (!MedTool().IsFrameFocus(now)) CloseMedicationSearch();
}

bool TdlgPatientInfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Once per key, at the widget it is meant for, and only for this dialog's widgets.
    if (widget != QApplication::focusWidget() || widget->window() != this) return false;
    // Exceptions are handled here rather than returned into Qt's event dispatch, and the key then
    // counts as handled.
    try {
        return FormKeyPress(widget, static_cast<QKeyEvent*>(event));
    } catch (const std::exception& error) {
        HandleSlotException(error);
        return true;
    }
}

bool TdlgPatientInfo::FormKeyPress(QWidget* receiver, const QKeyEvent* key) {
    const int code = key->key();
    // Enter on one of the three buttons acts as a click; on any other widget it goes on to that
    // widget.
    if (IsEnter(code)) {
        if (receiver == ui_->btOkay)
            btOkayClick();
        else if (receiver == ui_->btCancel)
            done(kModalCancel);
        else if (receiver == ui_->btHelp)
            btHelpClick();
        else
            return false;
        return true;
    }
    if (code == Qt::Key_Escape) {
        // An open search list takes Escape itself (it closes), so that Escape there does not throw away
        // everything typed in the dialog.
        if (MedTool().IsFrameFocus(receiver) && MedTool().SearchList() != nullptr &&
            MedTool().SearchList()->isVisible())
            return false;
        // Otherwise Escape cancels the dialog from any field.
        done(kModalCancel);
        return true;
    }
    // Tab in the medications frame closes its search list and moves the focus out of the frame by
    // hand.
    if ((code == Qt::Key_Tab || code == Qt::Key_Backtab) && MedTool().IsFrameFocus(receiver)) {
        MedTool().CloseSearchAndFocus();
        // Moves forward only for Tab without Shift; Backtab or Shift+Tab moves back.
        focusNextPrevChild(code == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier) == 0);
        return true;
    }
    return false;
}

int ShowPatientInfoDialog(const std::string& name, const std::string& id, TQuelvinProFile& study, int page,
                          TConfigFile& settings) {
    // The dialog lives on the stack for the call and is parented to the active window.
    TdlgPatientInfo dialog(QApplication::activeWindow());
    return dialog.Run(name, id, study, page, settings);
}

}  // namespace quelvin
