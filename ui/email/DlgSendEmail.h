#pragma once
// TDlgSendEmail: sends study files as encrypted exchange copies attached to one e-mail (form
// ui/email/DlgSendEmail.ui). Recipients, subject and message come from the e-mail settings and may be
// edited; the files are the open study or files picked in the patient-file browser. Sending checks the
// settings, encrypts, sends (TEmailSender) and closes with 1, sent or not.

#include "core/settings/ConfigFile.h"
#include "ui/email/EmailSender.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace Ui {
class DlgSendEmail;
}

namespace quelvin {

class TfrmMain;

inline constexpr const char* SendEmailHelpTopic =
    "Topics\\2._Basic_functions\\2._Managing_files\\Email_file.htm";

class TDlgSendEmail : public QDialog {
    Q_OBJECT
public:
    // The browser and the settings dialog are reached through the main window's entry table with `window`.
    TDlgSendEmail(TfrmMain& window, TConfigFile& config, QWidget* parent = nullptr);
    ~TDlgSendEmail() override;

    // Run's steps before showing: help topic, localisation, the pick flag, the open study's file.
    void Prepare(bool addCurrentStudy, bool pickFiles);
    // Prepare, then modal; the modal result.
    int Run(bool addCurrentStudy, bool pickFiles);

    // Once, when the dialog is first shown: the fields from the settings, the focus, the files.
    void FormActivate();
    void btAttachClick();
    void btSendClick();
    void btHelpClick();
    // The settings dialog on the e-mail page; after OK the empty fields are filled from the settings again.
    void ConfigureInternet();
    // The checks before sending, in order; false (with its warning) at the first that fails.
    bool CheckSettings(EmailSettings& settings);
    void EnableButtons(bool enabled);
    void ListAttachments();
    // The recipient memo's trimmed, non-empty lines.
    std::vector<std::string> GetRecipients() const;

    std::vector<std::string> EmailFiles;
    // Does the sending; tests give it their CA certificate.
    TEmailSender Sender;

    bool Sending() const { return sending_; }
    QTimer& CloseTimer() const { return *timer_; }

public slots:
    void reject() override;  // Escape and the close button: 2, except while sending

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillFromSettings(bool onlyEmpty);
    bool PickFiles();

    std::unique_ptr<Ui::DlgSendEmail> ui_;
    TfrmMain& window_;
    TConfigFile& config_;
    QTimer* timer_;
    bool pickFiles_ = false;
    bool firstActivation_ = true;
    bool sending_ = false;
};

// The main window's entry: (true, false) sends the open study, (false, true) picks files first.
int ShowSendEmailDialog(TfrmMain& window, bool addCurrentStudy, bool pickFiles);

}  // namespace quelvin
