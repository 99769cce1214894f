#pragma once
// TdlgPatientInfo: the patient's demographic data and, for the current test, physicians, medications,
// comments, interpretation, study reason and pre-study readings. Everything is read from the study when the
// dialog runs and written back on OK in one commit; nothing is written before OK.

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace Ui {
class dlgPatientInfo;
}

namespace quelvin {

class TFrameBPAndTimeArray;
class TfrmMedications;

inline constexpr const char* kPatientInfoHelpTopic =
    "Topics\\4._Editing_patient_files\\Managing_patient_and_physician_information.htm";

// A name or ID of exactly this text keeps the file's value, shown read-only.
inline constexpr const char* kKeepStoredValue = "*";

// Typed lengths of the name and ID edits, in code-page characters.
inline constexpr int kPatientNameLength = 32;
inline constexpr int kPatientIDLength = 12;

class TdlgPatientInfo : public QDialog {
    Q_OBJECT
public:
    // Localises the form and creates the medications frame's search list on it (FormCreate).
    // `programFolder` is where the frame looks for its dictionaries first.
    explicit TdlgPatientInfo(QWidget* parent = nullptr, const std::string& programFolder = {});
    // Writes the medications dictionaries back (the frame's FormDestroy).
    ~TdlgPatientInfo() override;

    // Run's steps before showing: page, loading, name and ID rules, tab visibility, dictionaries.
    void Prepare(const std::string& name, const std::string& id, TQuelvinProFile& study, int page,
                 TConfigFile& settings);
    // Prepare, show modally, and on 1 SaveToStudy; the modal result (1 OK, 2 Cancel).
    int Run(const std::string& name, const std::string& id, TQuelvinProFile& study, int page,
            TConfigFile& settings);

    void LoadFromStudy(TQuelvinProFile& study);
    // Every value is read and checked before the first write; then all of it, format signature and file CRC
    // included, is one commit. Raises what converting a field or writing raises; the file is then unchanged.
    void SaveToStudy(TQuelvinProFile& study);

    // False (with warning 170 or 171 and the field focused) when the name or the ID is empty.
    bool CheckNameAndID();
    void PageControlChange();
    void comboReasonForTestChange();
    void SetDateFormats();
    // The medications frame's callback: mode 0 adds a line, 1 and 2 append to the text; others do nothing.
    void AddMedicationText(const QString& text, int mode);
    void CloseMedicationSearch();

    TFrameBPAndTimeArray& PreStudy() const;
    TfrmMedications& MedTool() const;

public slots:
    void reject() override;  // Escape and the close button give 2

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    // The form sees every key of its widgets first; true when the key was taken.
    bool FormKeyPress(QWidget* receiver, const class QKeyEvent* key);
    void btOkayClick();
    void btHelpClick();
    void FocusChanged(QWidget* now);

    std::unique_ptr<Ui::dlgPatientInfo> ui_;
    QMetaObject::Connection focusWatch_;
};

// Creates the dialog, runs it and frees it: 1 OK (the study was updated), 2 Cancel.
int ShowPatientInfoDialog(const std::string& name, const std::string& id, TQuelvinProFile& study, int page,
                          TConfigFile& settings);

// The lines of a memo as code-page bytes: none for an empty memo, and a line break at the very end starts no
// further line.
std::vector<std::string> MemoLines(const QPlainTextEdit* memo);
// The inverse of MemoLines: the lines read back are the lines set, empty last lines included.
void SetMemoLines(QPlainTextEdit* memo, const std::vector<std::string>& lines);

}  // namespace quelvin
