#include "clinic/users/PasswordFile.h"

#include "clinic/users/PasswordField.h"
#include "core/crypto/BuiltInKeys.h"
#include "core/crypto/Twofish.h"
#include "core/ini/AtomicFile.h"
#include "core/text/CharSet.h"
#include "core/text/Cp1252.h"
#include "core/text/Lines.h"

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
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (SameTextCp1252(names_[i], name)) return static_cast<int>(i);
    return -1;
}

std::string PasswordFile::HashOf(std::string_view password) const {
    return MakePasswordHashEntry(TrimBlanksAndControls(password), hashIterations_);
}

bool PasswordFile::Load() {
    names_.clear();
    levels_.clear();
    passwords_.clear();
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
    names_.clear();
    levels_.clear();
    passwords_.clear();
    modified_ = false;
    for (const std::string& line : lines) {
        // The program never writes a line without a TAB; one found is dropped like an unknown level code.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        const std::string code = line.substr(0, 1);
        if (code != "0" && code != "1") continue;
        names_.push_back(line.substr(1, tab - 1));
        levels_.push_back(code);
        passwords_.push_back(TrimBlanksAndControls(std::string_view(line).substr(tab + 1)));
    }
}

void PasswordFile::Save() {
    for (const std::string& name : names_)
        if (name.find_first_of("\t\r\n") != std::string::npos)
            throw EUserNameError("A user name holds a tab or line break; the users file was not written");
    // Plain entries are known text: store them hashed, so no save leaves a readable password behind.
    for (std::string& field : passwords_)
        if (!ParsePasswordHashEntry(field)) field = MakePasswordHashEntry(field, hashIterations_);
    std::string plain = FormatUsersFileHeader(PasswordsInUse, AutoLogoffMinutes) + "\r\n";
    for (std::size_t i = 0; i < names_.size(); ++i)
        plain += levels_[i] + names_[i] + "\t" + passwords_[i] + "\r\n";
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
        levels_[static_cast<std::size_t>(index)] = LevelToCode(level);
        passwords_[static_cast<std::size_t>(index)] = field;
        return false;
    }
    names_.push_back(name);
    levels_.push_back(LevelToCode(level));
    passwords_.push_back(field);
    return true;
}

bool PasswordFile::DeleteUser(std::string_view name) {
    const int index = IndexOf(name);
    if (index < 0) return false;
    names_.erase(names_.begin() + index);
    levels_.erase(levels_.begin() + index);
    passwords_.erase(passwords_.begin() + index);
    modified_ = true;
    return true;
}

bool PasswordFile::GetUser(int index, std::string& name, LoginLevel& level, std::string& password) const {
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return false;
    const auto i = static_cast<std::size_t>(index);
    name = names_[i];
    level = LevelFromCode(levels_[i]);
    password = passwords_[i];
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
    passwords_[static_cast<std::size_t>(index)] = HashOf(password);
    modified_ = true;
    return true;
}

bool PasswordFile::SetLevel(std::string_view name, LoginLevel level) {
    const int index = IndexOf(name);
    if (index < 0) return false;
    levels_[static_cast<std::size_t>(index)] = LevelToCode(level);
    modified_ = true;
    return true;
}

int PasswordFile::CountUsers(LoginLevel level) const {
    int count = 0;
    for (const std::string& code : levels_)
        if (level == LoginLevel::Any || LevelFromCode(code) == level) ++count;
    return count;
}

bool PasswordFile::CheckPassword(std::string_view name, std::string_view password) const {
    const int index = IndexOf(name);
    if (index < 0) return false;
    return PasswordFieldMatches(passwords_[static_cast<std::size_t>(index)], password);
}

LoginLevel PasswordFile::Verify(std::string_view name, std::string_view password) const {
    const int index = IndexOf(name);
    if (index < 0) return LoginLevel::UnknownUser;
    if (!PasswordFieldMatches(passwords_[static_cast<std::size_t>(index)], password))
        return LoginLevel::WrongPassword;
    return LevelFromCode(levels_[static_cast<std::size_t>(index)]);
}

bool PasswordFile::NeedsRehash(std::string_view name) const {
    const int index = IndexOf(name);
    if (index < 0) return false;
    const auto entry = ParsePasswordHashEntry(passwords_[static_cast<std::size_t>(index)]);
    return !entry || entry->Iterations < hashIterations_;
}

}  // namespace quelvin
