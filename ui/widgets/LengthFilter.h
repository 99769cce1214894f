#pragma once
// A length limit for a line edit that applies to what the user types, pastes or drops, never to text set by
// code: QLineEdit::setMaxLength would also cut a longer text that the program puts there. Lengths count
// characters of the installation's code page (one byte each).

#include <QObject>
#include <QString>

class QLineEdit;

namespace quelvin {

class LengthFilter : public QObject {
    Q_OBJECT
public:
    // Owned by `edit`.
    LengthFilter(QLineEdit* edit, int limit);

    int Limit() const { return limit_; }

private:
    void OnEdited(const QString& text);

    QLineEdit* edit_;
    int limit_;
    QString last_;  // the text before the edit that is being checked
};

// The edit's length in code-page characters.
int CodePageLength(const QString& text);

}  // namespace quelvin
