#pragma once
// The new file name's edit: the ten characters a Windows file name cannot hold (" % * / : < > ? \ |) and
// control characters are dropped as they are typed or pasted, with a beep; the rest of the text stays. A
// pasted "/" would otherwise name a file in another folder.

#include <QString>
#include <QValidator>

#include <functional>

namespace quelvin {

class FileNameFilter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    // Removes the refused characters, moving the cursor back over those before it; Acceptable.
    State validate(QString& input, int& pos) const override;

    static bool Allowed(QChar c);
    // The text without the refused characters.
    static QString Filtered(const QString& text);
    // Called instead of the system beep when set (tests).
    static void SetBeep(std::function<void()> beep);
};

}  // namespace quelvin
