#pragma once
// The program's modal question, warning and information boxes. Texts are bytes in the installation's code
// page, as the language library gives them, and are shown exactly as written (plain text).
// Every box goes through one seam: while a responder is installed (tests), no window opens and the
// responder answers. After every box the after-box hook runs (the main window repaints its start picture).

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

class QAbstractButton;
class QLabel;
class QHBoxLayout;

namespace quelvin {

enum class MessageKind { Confirmation, Warning, Information };

struct MessageRequest {
    MessageKind Kind = MessageKind::Information;
    QString Caption;
    QString Text;
    QStringList Buttons;
};

using MessageResponder = std::function<int(const MessageRequest&)>;

void SetMessageResponder(MessageResponder responder);  // an empty function removes it
MessageResponder CurrentMessageResponder();            // empty while boxes show
void SetAfterMessageHook(std::function<void()> hook);

// 6 Yes, 7 No, 2 when the box is closed otherwise. `flags` is kept for callers' sake; all pass 0.
int AskYesNo(std::string_view caption, std::string_view text, int flags = 0);
// 1 for OK, 2 when closed otherwise.
int ShowWarning(std::string_view caption, std::string_view text);
int ShowInformation(std::string_view caption, std::string_view text);

// The box itself: "dlgYesNo" holding the message box "MsgBox".
class TdlgYesNo : public QDialog {
    Q_OBJECT
public:
    explicit TdlgYesNo(QWidget* parent = nullptr);

    void Setup(MessageKind kind, const QString& caption, const QString& text, const QStringList& buttons,
               const QList<int>& results);
    QString MessageText() const;
    QList<QAbstractButton*> Buttons() const { return buttons_; }

public slots:
    void reject() override;  // Escape and the close button give 2

private:
    QLabel* icon_;
    QLabel* text_;
    QHBoxLayout* buttonRow_;
    QList<QAbstractButton*> buttons_;
};

}  // namespace quelvin
