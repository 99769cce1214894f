#pragma once
// The e-mail and encryption page: SMTP server, sender, recipients (one a line), subject and message, the
// log-in and whether it may go without encryption, the study-copy encryption key and the connection kind.
// The password and the key are masked; the default exchange key of the installation is never put into a
// field. A note shows while copies carry their own key ("Include Key").

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class FrameInternetOptions;
}

namespace quelvin {

class TConfigFile;

class TFrameInternetOptions : public QWidget {
    Q_OBJECT
public:
    explicit TFrameInternetOptions(QWidget* parent = nullptr);
    ~TFrameInternetOptions() override;

    // Fills the twelve controls. A protected value that cannot be read leaves its field empty and is named
    // in one warning (never its value).
    void LoadSettings(TConfigFile& config);
    // False with the message to show (on this page) when OK must not save: an empty encryption key where
    // the installation's default is not the one in use.
    bool Validate(QString& message) const;
    // Writes the twelve settings; raises when a write fails. The key is left as stored while the default
    // is in use and the field was left empty.
    void SaveSettings(TConfigFile& config);

private:
    void ShowDependents();

    std::unique_ptr<Ui::FrameInternetOptions> ui_;
    bool defaultKeyInUse_ = true;
};

}  // namespace quelvin
