#include "ui/TestPrompts.h"

#include "core/fs/WholeFile.h"
#include "platform/MessageBoxes.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace quelvin {

namespace {

// The switch has no default, so a value outside the three kinds falls through to "Unknown".
QString KindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::Confirmation:
            return QStringLiteral("Confirmation");
        case MessageKind::Warning:
            return QStringLiteral("Warning");
        case MessageKind::Information:
            return QStringLiteral("Information");
    }
    return QStringLiteral("Unknown");
}

// One field of a ".seen" line: backslash, TAB, CR and LF written as \\, \t, \r and \n.
QString Escaped(const QString& text) {
    QString out;
    // The escaped text is never shorter than the input, so reserving its size saves reallocations.
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

struct Prompts {
    std::vector<int> Answers;
    // The index of the next unused answer. It only increases, so answers are consumed in file
    // order.
    std::size_t Next = 0;
    std::string SeenFile;
};

}  // namespace

void InstallTestPrompts(const std::string& answersFile) {
    // The lambda copies this pointer, so the state lives as long as the installed responder.
    auto prompts = std::make_shared<Prompts>();
    const QString name = QString::fromLocal8Bit(answersFile.c_str());
    prompts->SeenFile = answersFile + ".seen";
    QFile file(name);
    // A file that cannot be opened leaves Answers empty, and every box then gets 2.
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            bool ok = false;
            // Lines that do not parse as integers, such as blank lines, are skipped. Trimming lets
            // " 6\r" read as 6.
            const int answer = line.trimmed().toInt(&ok);
            if (ok) prompts->Answers.push_back(answer);
        }
    }
    SetMessageResponder([prompts](const MessageRequest& request) {
        // With the file "1\n6", the first box gets 1, the second gets 6, and every later box gets
        // 2.
        const int answer = prompts->Next < prompts->Answers.size() ? prompts->Answers[prompts->Next++] : 2;
        // The boxes' texts may name patients: the record is the owner's alone.
        const QStringList fields{KindName(request.Kind), Escaped(request.Caption), Escaped(request.Text),
                                 QString::number(answer)};
        (void)AppendLineToFile(prompts->SeenFile,
                               (fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8().toStdString(),
                               FileKind::Private);
        return answer;
    });
}

bool InstallTestPromptsFromEnvironment() {
    const char* name = std::getenv("QUELVIN_TEST_PROMPTS");
    if (name == nullptr || *name == '\0') return false;
    InstallTestPrompts(name);
    return true;
}

}  // namespace quelvin
