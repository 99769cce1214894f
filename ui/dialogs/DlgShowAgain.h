#pragma once
// TfrmShowAgain: a message with a "do not show again" switch, sized to its text at every showing. The
// caller keeps the switch in the settings and passes it in and out.

#include <QDialog>
#include <QStringList>

#include <memory>
#include <string>

namespace Ui {
class frmShowAgain;
}

namespace quelvin {

class TfrmShowAgain : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowAgain(QWidget* parent = nullptr);
    ~TfrmShowAgain() override;

    Ui::frmShowAgain& Form() const { return *ui_; }

    // Nothing is shown while `showAgain` is false. Otherwise the message is shown modally under `caption`,
    // and when it closes `showAgain` becomes the opposite of the check box. Returns 1.
    int Execute(const std::string& caption, const std::string& text, bool& showAgain);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Localises the form, sizes it to the text and sets the caption.
    void FormShow();

    std::unique_ptr<Ui::frmShowAgain> ui_;
    QString caption_;
    QStringList lines_;
};

// The program's one message, made on first use (after the application exists) and kept for the run, so its
// check box keeps its state between showings.
TfrmShowAgain& frmShowAgain();

}  // namespace quelvin
