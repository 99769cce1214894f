#include "clinic/users/PasswordFile.h"

#include "clinic/users/PasswordField.h"
#include "core/crypto/BuiltInKeys.h"
#include "core/crypto/Twofish.h"
#include "core/ini/AtomicFile.h"
#include "core/text/CharSet.h"
#include "core/text/Cp1252.h"
#include "core/text/Lines.h"

#include <algorithm>
#include <cerrno>

namespace quelvin {

namespace {

TStringEncoder FieldEncoder() {
    const BuiltInKeyValues keys = BuiltInKeys();
    return TStringEncoder(keys.FieldIV, keys.FieldKey);
}

}  // namespace

PasswordFile::PasswordFile(std::string fileName, int hashIterations)
    : fileName_(std::move(fileName)), hashIterations_(hashIterations), encoder_(FieldEncoder()) {}

int PasswordFile::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (SameTextCp1252(entries_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

const PasswordFile::Entry* PasswordFile::Find(std::string_view name) const {
    const int index = IndexOf(name);
    return index < 0 ? nullptr : &entries_[static_cast<std::size_t>(index)];
}

std::string PasswordFile::HashOf(std::string_view password) const {
    return MakePasswordHashEntry(TrimBlanksAndControls(password), hashIterations_);
}

bool PasswordFile::Load() {
    entries_.clear();
    plainFormat_ = true;
    modified_ = false;
    std::string cipher;
    std::string plain;
    // Whatever the content, the answer is false: a damaged or foreign file must end in the start-up's
    // message, not in an exception.
    try {
        if (!ReadWholeFile(fileName_, cipher)) return false;
        encoder_.DecryptStream(cipher, plain);
    } catch (const Exception&) {
        return false;
    }
    std::vector<std::string> lines;
    for (std::string_view line : Lines(plain)) lines.emplace_back(line);
    if (lines.empty()) return false;
    bool inUse = false;
    int minutes = 0;
    if (!ParseUsersFileHeader(lines.front(), inUse, minutes)) return false;
    PasswordsInUse = inUse;
    AutoLogoffMinutes = minutes;
    lines.erase(lines.begin());
    ParseUserLines(lines);
    return true;
}

void PasswordFile::ParseUserLines(const std::vector<std::string>& lines) {
    entries_.clear();
    modified_ = false;
    for (const std::string& line : lines) {
        // The program never writes a line without a TAB; one found is dropped like an unknown level code.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        const std::string code = line.substr(0, 1);
        if (code != "0" && code != "1") continue;
        entries_.push_back(
            {line.substr(1, tab - 1), code, TrimBlanksAndControls(std::string_view(line).substr(tab + 1))});
    }
    // The format is the whole file's: one field that begins like a hash makes every other field that is not
    // a whole hash entry damaged rather than a plain password equal to its own text.
    plainFormat_ = std::none_of(entries_.begin(), entries_.end(),
                                [](const Entry& entry) { return LooksLikeHashEntry(entry.Field); });
    for (Entry& entry : entries_) entry.Kind = ClassifyPasswordField(entry.Field, !plainFormat_);
}

void PasswordFile::Save() {
    for (const Entry& entry : entries_)
        if (entry.Name.find_first_of("\t\r\n") != std::string::npos)
            throw EUserNameError("A user name holds a tab or line break; the users file was not written");
    // Plain entries are known text: store them hashed, so no save leaves a readable password behind. A
    // damaged entry is no password at all: hashing its text would make that text the password. A damaged
    // hash is written back as read (it stays damaged until an administrator sets a new password, and can
    // still be mended by hand); plain text in a hashed file (an older program's new user) goes, so that it is
    // not left readable, and the entry stays damaged as an empty field.
    for (Entry& entry : entries_) {
        if (entry.Kind == PasswordFieldKind::Plain) {
            entry.Field = MakePasswordHashEntry(entry.Field, hashIterations_);
            entry.Kind = PasswordFieldKind::Hash;
        } else if (entry.Kind == PasswordFieldKind::Damaged && !LooksLikeHashEntry(entry.Field)) {
            entry.Field.clear();
        }
    }
    std::string plain = FormatUsersFileHeader(PasswordsInUse, AutoLogoffMinutes) + "\r\n";
    for (const Entry& entry : entries_) plain += entry.Level + entry.Name + "\t" + entry.Field + "\r\n";
    std::string cipher;
    encoder_.EncryptStream(plain, cipher);
    try {
        // A new file is the owner's alone (0600), even though the content is enciphered.
        WriteFileAtomically(fileName_, cipher, nullptr, FileKind::Private);
    } catch (const EFileWriteError& error) {
        throw EFileWriteError("Unable to write to " + fileName_, error.Errno);
    }
    modified_ = false;
}

bool PasswordFile::AddUser(const std::string& name, std::string_view password, LoginLevel level) {
    if (!IsAcceptableUserName(name)) throw EUserNameError("The user name is not valid");
    const std::string field = HashOf(password);
    modified_ = true;
    const int index = IndexOf(name);
    if (index >= 0) {
        Entry& entry = entries_[static_cast<std::size_t>(index)];
        entry.Level = LevelToCode(level);
        entry.Field = field;
        entry.Kind = PasswordFieldKind::Hash;
        return false;
    }
    entries_.push_back({name, LevelToCode(level), field, PasswordFieldKind::Hash});
    return true;
}

bool PasswordFile::DeleteUser(std::string_view name) {
    const int index = IndexOf(name);
    if (index < 0) return false;
    entries_.erase(entries_.begin() + index);
    modified_ = true;
    return true;
}

bool PasswordFile::GetUser(int index, std::string& name, LoginLevel& level, std::string& password) const {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return false;
    const Entry& entry = entries_[static_cast<std::size_t>(index)];
    name = entry.Name;
    level = LevelFromCode(entry.Level);
    password = entry.Field;
    return true;
}

bool PasswordFile::FindUser(std::string_view name, std::string& password, LoginLevel& level) const {
    const int index = IndexOf(name);
    if (index < 0) return false;
    std::string found;
    return GetUser(index, found, level, password);
}

bool PasswordFile::SetPassword(std::string_view name, std::string_view password) {
    const int index = IndexOf(name);
    if (index < 0) return false;
    Entry& entry = entries_[static_cast<std::size_t>(index)];
    entry.Field = HashOf(password);
    entry.Kind = PasswordFieldKind::Hash;
    modified_ = true;
    return true;
}

bool PasswordFile::SetLevel(std::string_view name, LoginLevel level) {
    const int index = IndexOf(name);
    if (index < 0) return false;
    entries_[static_cast<std::size_t>(index)].Level = LevelToCode(level);
    modified_ = true;
    return true;
}

int PasswordFile::CountUsers(LoginLevel level) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [level](const Entry& entry) {
        return level == LoginLevel::Any || LevelFromCode(entry.Level) == level;
    }));
}

bool PasswordFile::CheckPassword(std::string_view name, std::string_view password) const {
    const Entry* entry = Find(name);
    return entry != nullptr && PasswordFieldMatches(entry->Field, entry->Kind, password);
}

LoginLevel PasswordFile::Verify(std::string_view name, std::string_view password) const {
    const Entry* entry = Find(name);
    if (entry == nullptr) return LoginLevel::UnknownUser;
    if (!PasswordFieldMatches(entry->Field, entry->Kind, password)) return LoginLevel::WrongPassword;
    return LevelFromCode(entry->Level);
}

bool PasswordFile::NeedsRehash(std::string_view name) const {
    const Entry* entry = Find(name);
    if (entry == nullptr) return false;
    switch (entry->Kind) {
        case PasswordFieldKind::Plain:
            return true;
        case PasswordFieldKind::Hash: {
            const auto parsed = ParsePasswordHashEntry(entry->Field);
            return !parsed || parsed->Iterations < hashIterations_;
        }
        case PasswordFieldKind::Damaged:
            break;
    }
    return false;
}

std::vector<std::string> PasswordFile::DamagedUsers(LoginLevel level) const {
    std::vector<std::string> names;
    for (const Entry& entry : entries_)
        if (entry.Kind == PasswordFieldKind::Damaged &&
            (level == LoginLevel::Any || LevelFromCode(entry.Level) == level))
            names.push_back(entry.Name);
    return names;
}

bool PasswordFile::HasUsableAdministrator() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) {
        return LevelFromCode(entry.Level) == LoginLevel::Administrator &&
               entry.Kind != PasswordFieldKind::Damaged;
    });
}

}  // namespace quelvin
