/*
 * Maps registry-style key paths onto groups of one user-scope QSettings INI file. OpenKey selects
 * a group, and first creates the file when `create` is set. Every value call then builds its key
 * as group/name, converting between Windows-1252 and QString. The selected group and the open flag
 * are the state the calls share: while no key is open, reads give their defaults and writes do
 * nothing.
 */
#include "platform/UserRegistry.h"

#include "platform/TextCodec.h"

#include "core/fs/NewFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

namespace quelvin {

TUserRegistry::TUserRegistry()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            UserRegistryOrganization, UserRegistryApplication)) {}

QString TUserRegistry::GroupOf(std::string_view keyPath) {
    QString path = FromCp1252(keyPath);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Example: "\Software\\Quelvin\" becomes "Software/Quelvin"; a path made only of separators
    // gives an empty group, the root.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool TUserRegistry::KeyExists(std::string_view keyPath) {
    const QString group = GroupOf(keyPath);
    // An empty group is the root, which always counts as existing.
    if (group.isEmpty()) return true;
    // A key exists when the file holds a value at or below it.
    const QString prefix = group + QLatin1Char('/');
    // The trailing slash keeps group "Settings" from matching keys of a sibling such as
    // "SettingsOld/x"; allKeys covers the whole file, so the cost grows with the file.
    for (const QString& key : settings_->allKeys())
        if (key.startsWith(prefix)) return true;
    return false;
}

bool TUserRegistry::OpenKey(std::string_view keyPath, bool create) {
    if (!create && !KeyExists(keyPath)) {
        // A failed open also drops any key selected before, so later reads give defaults instead
        // of another key's values.
        CloseKey();
        return false;
    }
    if (create) MakeFileBeforeWriting();
    group_ = GroupOf(keyPath);
    open_ = true;
    return true;
}

void TUserRegistry::CloseKey() {
    group_.clear();
    open_ = false;
}

void TUserRegistry::MakeFileBeforeWriting() const {
    // Qt would make the folder and the file readable by everyone (what it holds includes a patient's height
    // and sex); made here first as the user's own, they keep that mode through every later save.
    const std::string file = QFile::encodeName(settings_->fileName()).toStdString();
    const std::string folder =
        QFile::encodeName(QFileInfo(settings_->fileName()).absolutePath()).toStdString();
    if (MakeFolders(folder, FileKind::PrivateFolder) != 0) return;  // Qt reports what stops it
    // Only the file's creation is wanted here, so the descriptor is closed at once.
    if (const int fd = OpenOrCreate(file, FileKind::Private); fd >= 0) ::close(fd);
}

QString TUserRegistry::Key(std::string_view name) const {
    const QString value = FromCp1252(name);
    // "Width" under group "Software/Quelvin" gives "Software/Quelvin/Width"; at the root the name
    // is the key itself.
    return group_.isEmpty() ? value : group_ + QLatin1Char('/') + value;
}

bool TUserRegistry::ValueExists(std::string_view name) {
    return open_ && settings_->contains(Key(name));
}

std::string TUserRegistry::ReadString(std::string_view name, const std::string& defaultValue) {
    if (!ValueExists(name)) return defaultValue;
    return ToCp1252(settings_->value(Key(name)).toString());
}

void TUserRegistry::WriteString(std::string_view name, const std::string& value) {
    if (open_) settings_->setValue(Key(name), FromCp1252(value));
}

int32_t TUserRegistry::ReadInteger(std::string_view name, int32_t defaultValue) {
    if (!ValueExists(name)) return defaultValue;
    bool ok = false;
    const int value = settings_->value(Key(name)).toInt(&ok);
    // A stored value that is no number, such as "abc", gives the default, not 0.
    return ok ? value : defaultValue;
}

void TUserRegistry::WriteInteger(std::string_view name, int32_t value) {
    if (open_) settings_->setValue(Key(name), value);
}

void TUserRegistry::DeleteValue(std::string_view name) {
    if (open_) settings_->remove(Key(name));
}

void TUserRegistry::Flush() {
    settings_->sync();
}

QString TUserRegistry::FileName() const {
    return settings_->fileName();
}

}  // namespace quelvin
