#pragma once
// The prefix put in front of generated study-file names: at most four ASCII letters and digits, since it
// becomes part of a file name. The edit's filter works on every change the user makes (typed, pasted,
// dropped), not only on key presses: a pasted "../" would otherwise put files elsewhere.

#include <QString>
#include <QValidator>

class QLineEdit;

namespace quelvin {

inline constexpr int kMaxPrefixLength = 4;

// 1 to 4 ASCII letters and digits, nothing else.
bool IsValidPrefix(const QString& text);

// What a user change from `before` to `after` leaves: the characters it inserted keep their ASCII letters and
// digits, as many as fit in four; what it deleted stays deleted; the text that was there is never cut.
struct PrefixEdit {
    QString Text;
    int Cursor = 0;        // after the kept insertion
    bool Refused = false;  // some inserted character was dropped
};
PrefixEdit FilterPrefixEdit(const QString& before, const QString& after);

// Applies FilterPrefixEdit to every user change of `edit` (its parent), with a beep for a refused character.
// A validator, so that the edit never holds, shows or signals the unfiltered text.
class PrefixInputFilter : public QValidator {
    Q_OBJECT
public:
    explicit PrefixInputFilter(QLineEdit* edit);

    // Text from code (the stored setting) is shown as it is, even when it breaks the rule.
    void SetText(const QString& text);

    State validate(QString& input, int& pos) const override;

private:
    QLineEdit* edit_;
    QString accepted_;  // the text before the change being validated
};

}  // namespace quelvin
