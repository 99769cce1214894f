/*
 * Loads and saves the e-mail, encryption-key and connection settings, converting text between
 * cp1252 and QString through Field and Stored. The password and the key are optional reads: each
 * one that cannot be read leaves its field empty and adds its name to a single warning shown after
 * loading. defaultKeyInUse_, set during load, lets Validate accept an empty key field, and
 * SaveSettings runs Validate before writing anything.
 */
#include "ui/settings/FrameInternetOptions.h"

#include "core/settings/ConfigFile.h"
#include "core/text/Exceptions.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"
#include "ui/settings/ProtectedValueTexts.h"
#include "ui/settings/Recipients.h"
#include "ui_FrameInternetOptions.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quelvin {

namespace {

QString Field(const std::string& value) {
    return FromCp1252(value);
}

std::string Stored(const QLineEdit* edit) {
    return ToCp1252(edit->text());
}

}  // namespace

TFrameInternetOptions::TFrameInternetOptions(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FrameInternetOptions>()) {
    ui_->setupUi(this);
    // The language library replaces these; a frame shown without it still offers both kinds.
    ui_->rgInternetConnection->setItems(
        {QStringLiteral("Network connection"), QStringLiteral("Dial-up connection")});
    // Both check boxes re-run ShowDependents when toggled. The call right after sets the starting
    // state, because setChecked with an unchanged value does not emit toggled.
    connect(ui_->cbSMTPAuthorize, &QCheckBox::toggled, this, [this] { ShowDependents(); });
    connect(ui_->cbIncludeKey, &QCheckBox::toggled, this, [this] { ShowDependents(); });
    ShowDependents();
}

// The log-in without encryption means something only with a log-in; the note says what "Include Key" does
// to the copies while it is on.
void TFrameInternetOptions::ShowDependents() {
    // Logging in without encryption is offered only while logging in is on.
    ui_->cbSMTPAuthorizeWithoutTLS->setEnabled(ui_->cbSMTPAuthorize->isChecked());
    ui_->lblIncludeKeyNote->setVisible(ui_->cbIncludeKey->isChecked());
}

TFrameInternetOptions::~TFrameInternetOptions() = default;

void TFrameInternetOptions::LoadSettings(TConfigFile& config) {
    std::vector<std::string> unreadable;
    ui_->edSMTPServer->setText(Field(config.GetSMTPServer()));
    ui_->edSMTPUserName->setText(Field(config.GetSMTPUserName()));
    // A missing value means the password could not be read; the field is cleared and the name goes
    // to the warning.
    const std::optional<std::string> password = config.GetSMTPPassword();
    ui_->edSMTPPassword->setText(password ? Field(*password) : QString());
    if (!password) unreadable.emplace_back("SMTP Password");
    ui_->edSMTPFrom->setText(Field(config.GetSMTPFrom()));
    QStringList recipients;
    // Each recipient is shown on its own memo line. SaveSettings reverses this by splitting on
    // newlines and calling JoinRecipients.
    for (const std::string& line : SplitRecipients(config.GetSMTPTo())) recipients << Field(line);
    ui_->memoSMTPTo->setPlainText(recipients.join(QLatin1Char('\n')));
    ui_->edSMTPSubject->setText(Field(config.GetSMTPSubject()));
    ui_->edSMTPMessage->setText(Field(config.GetSMTPMessage()));

    // The default exchange key is the installation's secret: the field stays empty while it is in use.
    defaultKeyInUse_ = config.EncryptionKeyIsDefault();
    // The field is cleared first, so a key from an earlier load does not stay while the default
    // key is in use.
    ui_->edEncryptionKey->clear();
    if (!defaultKeyInUse_) {
        const std::optional<std::string> key = config.GetEncryptionKey();
        if (key)
            ui_->edEncryptionKey->setText(Field(*key));
        else
            unreadable.emplace_back("Encryption Key");
    }
    ui_->cbIncludeKey->setChecked(config.GetIncludeKey());
    ui_->cbSMTPAuthorize->setChecked(config.GetSMTPAuthorize());
    ui_->cbSMTPAuthorizeWithoutTLS->setChecked(config.GetSMTPAuthorizeWithoutTLS());
    ui_->rgInternetConnection->setItemIndex(config.GetInternetConnection());

    // All unreadable values are reported in one warning, after every field has been filled.
    if (!unreadable.empty()) ShowWarning(ProtectedValuesCaption, UnreadableProtectedValuesText(unreadable));
}

bool TFrameInternetOptions::Validate(QString& message) const {
    if (!ui_->edEncryptionKey->text().isEmpty() || defaultKeyInUse_) return true;
    // The Latin-1 message text is copied with an explicit length, cast to Qt's size type.
    message = QString::fromLatin1(EmptyEncryptionKeyText.data(),
                                  static_cast<qsizetype>(EmptyEncryptionKeyText.size()));
    return false;
}

void TFrameInternetOptions::SaveSettings(TConfigFile& config) {
    QString message;
    // A failed check throws before any setter runs, so none of this page's values are written.
    if (!Validate(message)) throw Exception(ToCp1252(message));
    config.SetSMTPServer(Stored(ui_->edSMTPServer));
    config.SetSMTPUserName(Stored(ui_->edSMTPUserName));
    config.SetSMTPPassword(Stored(ui_->edSMTPPassword));
    config.SetSMTPFrom(Stored(ui_->edSMTPFrom));
    std::vector<std::string> recipients;
    for (const QString& line : ui_->memoSMTPTo->toPlainText().split(QLatin1Char('\n')))
        recipients.push_back(ToCp1252(line));
    config.SetSMTPTo(JoinRecipients(recipients));
    config.SetSMTPSubject(Stored(ui_->edSMTPSubject));
    config.SetSMTPMessage(Stored(ui_->edSMTPMessage));
    // An empty field while the default is in use leaves the key as it is.
    if (!ui_->edEncryptionKey->text().isEmpty()) config.SetEncryptionKey(Stored(ui_->edEncryptionKey));
    config.SetIncludeKey(ui_->cbIncludeKey->isChecked());
    config.SetSMTPAuthorize(ui_->cbSMTPAuthorize->isChecked());
    config.SetSMTPAuthorizeWithoutTLS(ui_->cbSMTPAuthorizeWithoutTLS->isChecked());
    // itemIndex is -1 when no option is selected, and max stores that as 0, the first option.
    config.SetInternetConnection(std::max(0, ui_->rgInternetConnection->itemIndex()));
}

}  // namespace quelvin
