#pragma once
// TdlgGetFileName: asks for the name of a new study file in the patient-file folder ("Patient File Path"),
// with the caller's prefix in front of the name and the study extension (text 178) in place of any other.
// AskPatientFileName is its entry routine.

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class dlgGetFileName;
}

namespace quelvin {

class TdlgGetFileName : public QDialog {
    Q_OBJECT
public:
    // The name shown in the edit at first; `prefix` goes in front of the file name.
    TdlgGetFileName(const std::string& fileName, const std::string& prefix, QWidget* parent = nullptr);
    ~TdlgGetFileName() override;

    // The full path chosen; empty until OK succeeded.
    const std::string& Result() const { return result_; }

    // OK: the name trimmed and filtered; empty: warning 438; otherwise the study extension, the folder and
    // the prefix; an existing file: warning 436 with the path. True (the result set) when the name is new.
    bool CheckName();
    // `path` with `prefix` inserted in front of its file-name part.
    static std::string PrefixFileName(const std::string& path, const std::string& prefix);

    Ui::dlgGetFileName* Form() const { return ui_.get(); }

public slots:
    void reject() override;  // Escape and the close button give 2

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btOkayClick();

    std::unique_ptr<Ui::dlgGetFileName> ui_;
    std::string prefix_;
    std::string result_;
};

// Shows the dialog with `fileName` in the edit: true with the new file's full path in `fileName` on OK;
// false (the name left as it was) on Cancel.
bool AskPatientFileName(std::string& fileName, const std::string& prefix, QWidget* parent = nullptr);

}  // namespace quelvin
