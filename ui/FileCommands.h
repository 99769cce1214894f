#pragma once
// File work of the main window's copy and delete commands: copying study files into a folder under a free
// name (never over a file), recognising one file under another name, and the website address check.

#include <QString>
#include <QUrl>

#include <string>
#include <vector>

namespace quelvin {

// Copies each file into `folder`; a name already there gets " (2)", " (3)", ... before its extension.
// Existing files are never opened for writing. True when every file was copied; a copy that failed midway
// is removed again.
bool CopyFilesInto(const std::vector<std::string>& files, const QString& folder);

// Moves a file into the user's trash; false when it cannot, and then the file stays where it was. Qt 6.4
// "succeeds" into "files/" of the current folder when it cannot make the trash folder: the data folder is
// checked first, and a move to a relative place is put back.
bool MoveToTrash(const QString& path);

// The same file on disk (device and inode), whatever the names; false when either cannot be read.
bool SameFile(const std::string& a, const std::string& b);

// Only http and https addresses with a host are opened.
bool IsWebAddress(const QUrl& url);

// A path as the core holds it (the file system's bytes) and back.
QString PathQ(const std::string& path);
// A path as code-page text, for a message that the core formats: through the code page directly, every
// letter outside ASCII would be garbled ("Müller.qvp" as "MÃ¼ller.qvp").
std::string PathText(const std::string& path);

}  // namespace quelvin
