/*
 * Runs the send-e-mail dialog. Prepare resets the file list and the flags. The first
 * non-spontaneous showing posts FormActivate, which fills the fields from the settings, sets the
 * focus, optionally opens the patient-file browser, and then either lists the attachments or
 * starts a timer that closes the dialog with 2. btSendClick checks the settings, hands the content
 * and the secrets to Sender, wipes what is left, reports and closes with 1. While sending_ is set,
 * the buttons are disabled and reject and closeEvent keep the dialog open.
 */
#include "ui/email/DlgSendEmail.h"

#include "ui_DlgSendEmail.h"

#include "clinic/mail/MailAddress.h"
#include "clinic/mail/SmtpAuth.h"
#include "core/fs/Paths.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/CharSet.h"
#include "core/text/Format.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/MainWindow.h"
#include "ui/email/SendEmailTexts.h"
#include "ui/settings/ProtectedValueTexts.h"
#include "ui/settings/Recipients.h"
#include "ui/widgets/BitBtnWithColor.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QTimer>

namespace quelvin {

namespace {

// Modal results: the dialog closes with these, and the setup dialog's OK is compared with
// kModalOk.
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
// Numbers of the texts fetched through GetResourceString.
constexpr int kTextAttachment = 155;
constexpr int kTextPickCaption = 189;
constexpr int kTextSent = 202;
constexpr int kTextNoRecipient = 217;
constexpr int kTextNoServer = 218;
constexpr int kTextNoFrom = 219;
constexpr int kTextNoUserName = 220;
constexpr int kTextNotSent = 221;
// The setup dialog page that ConfigureInternet opens.
constexpr const char* kInternetPage = "tabInternetOptions";

// Converts each Cp1252 line and joins them with newlines; an empty list gives an empty text.
QString JoinLines(const std::vector<std::string>& lines) {
    QStringList joined;
    for (const std::string& line : lines) joined << FromCp1252(line);
    return joined.join(QLatin1Char('\n'));
}

// Splits on newline only, so blank lines stay in, and an empty text gives one empty line;
// GetRecipients and the body receive them as they are.
std::vector<std::string> LinesOf(const QString& text) {
    std::vector<std::string> lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(ToCp1252(line));
    return lines;
}

// Whitespace-only text counts as empty for the fill and focus choices.
bool Blank(const QString& text) {
    return text.trimmed().isEmpty();
}

}  // namespace

TDlgSendEmail::TDlgSendEmail(TfrmMain& window, TConfigFile& config, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::DlgSendEmail>()),
      window_(window),
      config_(config),
      timer_(new QTimer(this)) {
    // Must come first, because the connects below use the widgets that setupUi creates.
    ui_->setupUi(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    timer_->setInterval(100);
    // One tick closes the dialog with 2, which is FormActivate's way out when no file is listed;
    // stopping first keeps a second timeout from calling done again.
    connect(timer_, &QTimer::timeout, this, [this] {
        timer_->stop();
        done(kModalCancel);
    });
    SetStandardGlyph(*ui_->btCancel, TBitBtnWithColorKind::bkCancel);
    SetStandardGlyph(*ui_->btHelp, TBitBtnWithColorKind::bkHelp);
    connect(ui_->btSend, &QPushButton::clicked, this, Guarded([this](bool) { btSendClick(); }));
    connect(ui_->btAttach, &QPushButton::clicked, this, Guarded([this](bool) { btAttachClick(); }));
    connect(ui_->btConfigure_Email, &QPushButton::clicked, this,
            Guarded([this](bool) { ConfigureInternet(); }));
    // Cancel goes through reject, so it too is refused while sending.
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ui_->btHelp, &QPushButton::clicked, this, Guarded([this](bool) { btHelpClick(); }));
}

TDlgSendEmail::~TDlgSendEmail() = default;

void TDlgSendEmail::Prepare(bool addCurrentStudy, bool pickFiles) {
    if (HelpSystem != nullptr) HelpSystem->SetTopic(SendEmailHelpTopic);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    pickFiles_ = pickFiles;
    // Rebuilt on each Prepare, so a reused dialog does not carry files over from an earlier run.
    EmailFiles.clear();
    // No study open: nothing to add, and the dialog closes at its first showing.
    if (addCurrentStudy && !StudyFile().FileName().empty()) EmailFiles.push_back(StudyFile().FileName());
    // Rearms the one-time activation for this run.
    firstActivation_ = true;
}

int TDlgSendEmail::Run(bool addCurrentStudy, bool pickFiles) {
    Prepare(addCurrentStudy, pickFiles);
    return exec();
}

void TDlgSendEmail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After the showing, so that the browser opens over a visible dialog.
    if (firstActivation_ && !event->spontaneous())
        QTimer::singleShot(0, this, Guarded([this] { FormActivate(); }));
}

// With onlyEmpty false, all three fields are overwritten; with true, only blank ones are filled,
// so edits survive a return from the settings dialog.
void TDlgSendEmail::FillFromSettings(bool onlyEmpty) {
    if (!onlyEmpty || Blank(ui_->memoRecipientList->toPlainText()))
        ui_->memoRecipientList->setPlainText(JoinLines(SplitRecipients(config_.GetSMTPTo())));
    if (!onlyEmpty || Blank(ui_->memoMessage->toPlainText()))
        ui_->memoMessage->setPlainText(FromCp1252(config_.GetSMTPMessage()));
    if (!onlyEmpty || Blank(ui_->edSubject->text()))
        ui_->edSubject->setText(FromCp1252(config_.GetSMTPSubject()));
}

void TDlgSendEmail::FormActivate() {
    // Guards against a second queued call in the same run.
    if (!firstActivation_) return;
    firstActivation_ = false;
    FillFromSettings(false);
    // The focus goes to the first blank field among recipients and subject, else to the message.
    if (Blank(ui_->memoRecipientList->toPlainText())) {
        ui_->memoRecipientList->setFocus();
    } else if (Blank(ui_->edSubject->text())) {
        ui_->edSubject->setFocus();
    } else {
        ui_->memoMessage->setFocus();
    }
    // The browser's result is not used here; only whether the list holds any file afterwards
    // decides what follows.
    if (pickFiles_) PickFiles();
    if (!EmailFiles.empty()) {
        ListAttachments();
    } else {
        // Nothing to attach: the timer closes the dialog with 2 right after it appears.
        timer_->start();
    }
}

bool TDlgSendEmail::PickFiles() {
    return window_.Services().SelectPatientFiles(window_, GetResourceString(kTextPickCaption), true,
                                                 EmailFiles);
}

// A cancelled browser changes nothing; OK with no file ticked closes the dialog.
void TDlgSendEmail::btAttachClick() {
    // A false result with an empty list is taken as an empty choice and falls through to closing.
    if (!PickFiles() && !EmailFiles.empty()) return;
    if (EmailFiles.empty()) {
        done(kModalCancel);
        return;
    }
    ListAttachments();
}

void TDlgSendEmail::ListAttachments() {
    ui_->lbAttachments->clear();
    for (const std::string& file : EmailFiles) {
        // Default-built on each pass, so a file that fails to open shows an empty name and ID
        // rather than the previous file's.
        TQuelvinProSparsePatientData patient;
        try {
            TQuelvinProFile study;
            study.Open(file);
            patient = study.GetSparsePatientData();
        } catch (const std::exception&) {
            // A file that does not open is listed without its patient.
        }
        ui_->lbAttachments->addItem(FromCp1252(
            Format(GetResourceString(kTextAttachment), {ExtractFileName(file), patient.Name, patient.ID})));
    }
}

std::vector<std::string> TDlgSendEmail::GetRecipients() const {
    return quelvin::GetRecipients(LinesOf(ui_->memoRecipientList->toPlainText()));
}

void TDlgSendEmail::ConfigureInternet() {
    // Only the setup dialog's OK (1) refills the fields, and then only the blank ones.
    if (window_.Services().ShowSetupDialog(window_, kInternetPage) == kModalOk) FillFromSettings(true);
}

bool TDlgSendEmail::CheckSettings(EmailSettings& settings) {
    // There must be at least one recipient, and each must pass IsAcceptableAddress; a failure
    // warns with the focus on the memo.
    const std::vector<std::string> recipients = GetRecipients();
    bool recipientsOk = !recipients.empty();
    for (const std::string& recipient : recipients)
        recipientsOk = recipientsOk && IsAcceptableAddress(recipient);
    if (!recipientsOk) {
        ui_->memoRecipientList->setFocus();
        ShowWarning("", GetResourceString(kTextNoRecipient));
        return false;
    }
    // Each later failure warns and opens the settings dialog, and returns false whatever the user
    // does there.
    const auto refuse = [this](int text) {
        ShowWarning("", GetResourceString(text));
        ConfigureInternet();
        return false;
    };
    // Checked in order: server address, user name, sender address. The user name is required even
    // when Authorize is off.
    if (!ParseServerAddress(config_.GetSMTPServer(), settings.Server)) return refuse(kTextNoServer);
    settings.UserName = config_.GetSMTPUserName();
    if (TrimBlanksAndControls(settings.UserName).empty()) return refuse(kTextNoUserName);
    settings.From = TrimBlanksAndControls(config_.GetSMTPFrom());
    if (!IsAcceptableAddress(settings.From)) return refuse(kTextNoFrom);
    settings.Authorize = config_.GetSMTPAuthorize();
    settings.AuthorizeWithoutTls = config_.GetSMTPAuthorizeWithoutTLS();
    // Only connection setting 1 allows dialling up.
    settings.DialUpAllowed = config_.GetInternetConnection() == 1;
    settings.IncludeKey = config_.GetIncludeKey();

    // Protected values that cannot be read stop the sending; the default exchange key never stands in.
    std::vector<std::string> unreadable;
    std::optional<std::string> key = config_.GetEncryptionKey();
    if (!key) unreadable.push_back("Encryption Key");
    std::optional<std::string> password;
    // The password is read only with authorization on, so an unreadable password blocks the
    // sending only then.
    if (settings.Authorize) {
        password = config_.GetSMTPPassword();
        if (!password) unreadable.push_back("SMTP Password");
    }
    // key is dereferenced only when unreadable is empty, which means the key was read.
    if (!unreadable.empty() || key->empty()) {
        if (key) WipeSecret(*key);
        if (password) WipeSecret(*password);
        // An empty list here means the key was read but is empty, which has its own text;
        // otherwise the text names the values that could not be read.
        ShowWarning(ProtectedValuesCaption, unreadable.empty() ? std::string(EmptyEncryptionKeyForMailText)
                                                               : UnreadableProtectedValuesText(unreadable));
        ConfigureInternet();
        return false;
    }
    // The optional's string is wiped after the move, whatever the move left in it.
    settings.EncryptionKey = std::move(*key);
    WipeSecret(*key);
    if (password) {
        settings.Password = std::move(*password);
        WipeSecret(*password);
    }
    return true;
}

// Cancel and Help are disabled as well, so nothing but the sending acts while it runs.
void TDlgSendEmail::EnableButtons(bool enabled) {
    for (QPushButton* button :
         {static_cast<QPushButton*>(ui_->btSend), static_cast<QPushButton*>(ui_->btAttach),
          static_cast<QPushButton*>(ui_->btConfigure_Email), static_cast<QPushButton*>(ui_->btCancel),
          static_cast<QPushButton*>(ui_->btHelp)})
        button->setEnabled(enabled);
}

void TDlgSendEmail::btSendClick() {
    EmailSettings settings;
    if (!CheckSettings(settings)) return;
    EmailContent content;
    // Recipients are read from the memo again; nothing has changed the memo since CheckSettings.
    content.Files = EmailFiles;
    content.Recipients = GetRecipients();
    content.Subject = ToCp1252(ui_->edSubject->text());
    content.BodyLines = LinesOf(ui_->memoMessage->toPlainText());

    EnableButtons(false);
    // Send runs event loops, so Escape and the close button can still arrive; sending_ makes
    // reject and closeEvent ignore them.
    sending_ = true;
    bool sent = false;
    try {
        sent = Sender.Send(content, std::move(settings));
    } catch (const std::exception& error) {
        // An exception counts as not sent, and it still reaches the wipe and the re-enabling
        // below.
        LogInfo(std::string("E-mail not sent: ") + error.what());
    }
    // What the move left behind in this frame.
    WipeSecret(settings.Password);
    WipeSecret(settings.EncryptionKey);
    sending_ = false;
    EnableButtons(true);
    // The count in the sent text is the number of files in the list, not the number of copies
    // encrypted.
    std::string result = sent ? Format(GetResourceString(kTextSent), {static_cast<int>(EmailFiles.size())})
                              : GetResourceString(kTextNotSent);
    // A log-in without encryption or an unverified certificate is said here, not only in the log.
    for (const std::string& notice : Sender.Notices()) result += "\n\n" + notice;
    // Any notice turns a success into a warning box.
    if (sent && Sender.Notices().empty()) {
        ShowInformation("", result);
    } else {
        ShowWarning("", result);
    }
    // The dialog closes with 1 whether or not the mail was sent.
    done(kModalOk);
}

void TDlgSendEmail::btHelpClick() {
    if (HelpSystem != nullptr) HelpSystem->ShowTopic(SendEmailHelpTopic);
}

void TDlgSendEmail::reject() {
    if (sending_) return;
    // Stops the close timer so that it cannot call done a second time.
    timer_->stop();
    done(kModalCancel);
}

void TDlgSendEmail::closeEvent(QCloseEvent* event) {
    if (sending_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

int ShowSendEmailDialog(TfrmMain& window, bool addCurrentStudy, bool pickFiles) {
    // One dialog on the stack per call, using the program's settings, with the main window as
    // parent.
    TDlgSendEmail dialog(window, ConfigFile(), &window);
    return dialog.Run(addCurrentStudy, pickFiles);
}

}  // namespace quelvin
