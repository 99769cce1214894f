#include "ui/FileCommands.h"

#include "core/fs/NewFiles.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace quelvin {

namespace {

// Opens a new file under `name` or, when that exists, under the first free numbered name, made by the core
// with the mode of a shared file that is no wider than the source's (`source`).
bool OpenNewTarget(const QDir& folder, const QString& name, const struct stat& source, QFile& target,
                   QString& targetPath) {
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        targetPath = folder.filePath(candidate);
        const int fd = CreateNewFile(QFile::encodeName(targetPath).toStdString(), FileKind::Shared, &source);
        if (fd >= 0) {
            if (target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) return true;
            ::close(fd);
            QFile::remove(targetPath);
            return false;
        }
        if (errno != EEXIST) return false;  // not a name clash: the folder refuses
    }
    return false;
}

bool CopyOne(const QString& sourcePath, const QDir& folder) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) return false;
    struct stat sourceInfo {};
    if (::fstat(source.handle(), &sourceInfo) != 0) return false;
    QFile target;
    QString targetPath;
    if (!OpenNewTarget(folder, QFileInfo(sourcePath).fileName(), sourceInfo, target, targetPath))
        return false;
    bool ok = true;
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        ok = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    ok = ok && target.flush();
    target.close();
    if (!ok) QFile::remove(targetPath);
    return ok;
}

}  // namespace

QString PathQ(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string PathText(const std::string& path) {
    return ToCp1252(PathQ(path));
}

bool CopyFilesInto(const std::vector<std::string>& files, const QString& folder) {
    const QDir dir(folder);
    bool ok = true;
    for (const std::string& file : files) ok = CopyOne(PathQ(file), dir) && ok;
    return ok;
}

bool MoveToTrash(const QString& path) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The user's data folder (which holds the trash) is the user's alone.
    if (data.isEmpty() || MakeFolders(QFile::encodeName(data).toStdString(), FileKind::PrivateFolder) != 0)
        return false;
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash)) return false;
    if (QFileInfo(inTrash).isAbsolute()) return true;
    // Qt's fallback with no trash folder: put the file back and leave no trace in the current folder.
    const QFileInfo moved(inTrash);
    QFile::rename(inTrash, path);
    QFile::remove(moved.dir().filePath(QStringLiteral("../info/%1.trashinfo").arg(moved.fileName())));
    QDir().rmdir(moved.dir().filePath(QStringLiteral("../info")));
    QDir().rmdir(moved.dir().path());
    return false;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (a.empty() || b.empty() || ::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace quelvin
