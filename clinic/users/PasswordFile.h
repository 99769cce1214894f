#pragma once
// PasswordFile: the users file "_dedov.txt" beside the program: the protection switch, the auto-logoff
// minutes and one line per user (level code, name, TAB, password field), enciphered whole with the field key
// and IV of section "Keys". Every operation makes its own object, loads, works and drops it, so each sees the
// file as it is on disk. Names are code-page bytes compared without letter case (Windows-1252 letters);
// passwords compare with case. Password fields hold salted PBKDF2 hashes ("$pbkdf2-sha256$..."). A file none
// of whose fields begins like one is of the older plain format: its fields are plain passwords, accepted when
// read and hashed at the next save. In a file with hash entries, a field that is not one whole is damaged;
// an empty field is damaged in both. A damaged entry matches no password and stays damaged when saved.

#include "clinic/users/PasswordField.h"
#include "core/crypto/StringEncoder.h"
#include "core/text/Exceptions.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// Results of Verify and the levels of users; Any stands for every level when counting.
enum class LoginLevel : int {
    None = 0,
    UnknownUser = 1,
    WrongPassword = 2,
    User = 3,
    Administrator = 4,
    Any = 5
};

// "0" -> User, "1" -> Administrator, anything else -> None.
LoginLevel LevelFromCode(std::string_view code);
// User -> "0", Administrator -> "1", anything else -> "9".
std::string LevelToCode(LoginLevel level);

// GetExeDir() + "_dedov.txt".
std::string PasswordFileName();

// A user name the file can hold: no control character (C0, DEL, the code page's undefined bytes), no "%",
// and not empty. The byte form (code page) is what AddUser checks; the code-point form is what an edit that
// takes names lets through, so that the two agree.
bool IsUserNameCharacter(char32_t codePoint);
bool IsAcceptableUserName(std::string_view name);

// A name AddUser refuses (IsAcceptableUserName false), or one that Save finds would break the line format.
class EUserNameError : public Exception {
public:
    using Exception::Exception;
};

// Iterations of every new password hash. 600 000 in the program; tests lower it (1 000) before they make the
// objects that dialogs create themselves. Not thread-safe: set it before any file object exists.
inline constexpr int kProgramHashIterations = 600000;
int DefaultHashIterations();
void SetDefaultHashIterations(int iterations);

// The header line's fields (line 1 of the deciphered text, without its line break). Returns false, leaving
// both out-values as they were, when the word after the minutes is not the file's own (case counts).
bool ParseUsersFileHeader(std::string_view line, bool& passwordsInUse, int& autoLogoffMinutes);
// The header line as Save writes it: switch, minutes as "%4.4d", the word.
std::string FormatUsersFileHeader(bool passwordsInUse, int autoLogoffMinutes);

class PasswordFile {
public:
    // Nothing is read yet. `hashIterations` is the count of the hashes this object makes, and the count below
    // which an entry NeedsRehash.
    explicit PasswordFile(std::string fileName, int hashIterations = DefaultHashIterations());

    const std::string& FileName() const { return fileName_; }
    int HashIterations() const { return hashIterations_; }

    // Reads and deciphers the file. False, with the lists empty, when it cannot be opened or read, cannot be
    // deciphered (bad length, bad padding: another key), has no line, or its header is not the program's;
    // never raises for the file's content.
    bool Load();
    // Hashes every remaining plain entry (a damaged hash is written back as read, a damaged entry of other
    // text as an empty field), then writes the whole file through WriteFileAtomically (a new file gets mode
    // 0600, an existing one keeps its bits) and clears Modified. Raises EFileWriteError with the
    // file untouched ("Unable to write to <path>" for a read-only one), EUserNameError for a name holding
    // TAB, CR or LF (nothing written). The program saves through SaveUsersFile, never Save directly.
    void Save();

    // Lines 2 onward of a deciphered file: clears the lists and Modified, takes the lines whose level code is
    // "0" or "1" (others, and lines without a TAB, are dropped). Field with blanks trimmed; name as it
    // stands. The file's format, and so each field's kind, is decided here over all the lines taken.
    void ParseUserLines(const std::vector<std::string>& lines);

    // Unknown name: appended with a fresh hash of the trimmed password (true). Known name: new level code and
    // hash in place (false). Raises EUserNameError for a name IsAcceptableUserName refuses; nothing changes.
    bool AddUser(const std::string& name, std::string_view password, LoginLevel level);
    bool DeleteUser(std::string_view name);
    // `password` receives the stored field (a hash entry, or an older plain one): never compare it with typed
    // text; use CheckPassword.
    bool GetUser(int index, std::string& name, LoginLevel& level, std::string& password) const;
    bool FindUser(std::string_view name, std::string& password, LoginLevel& level) const;
    // Stores a fresh hash of the trimmed password; false when the name is unknown.
    bool SetPassword(std::string_view name, std::string_view password);
    bool SetLevel(std::string_view name, LoginLevel level);
    // Users whose level is `level`; LoginLevel::Any counts all.
    int CountUsers(LoginLevel level) const;

    // Whether `password` (as given: callers trim typed text first) is the user's. A hash entry is derived
    // again and compared in constant time; a plain entry is compared exactly, in constant time. False for an
    // unknown name and for a damaged entry.
    bool CheckPassword(std::string_view name, std::string_view password) const;
    // UnknownUser, WrongPassword (also for every password of a damaged entry), or the user's level (User or
    // Administrator).
    LoginLevel Verify(std::string_view name, std::string_view password) const;
    // The user's entry is plain or hashed with fewer iterations than this object's count. False when unknown
    // or damaged (nothing is known to hash again).
    bool NeedsRehash(std::string_view name) const;

    // Whether the file read was of the older plain format (no field begins like a hash entry).
    bool PlainFormat() const { return plainFormat_; }
    // Names of the users of `level` (Any: all) whose entry is damaged, in file order: they cannot log in
    // until an administrator gives them a new password.
    std::vector<std::string> DamagedUsers(LoginLevel level = LoginLevel::Any) const;
    // Whether some administrator's entry is not damaged, so that someone can maintain the users.
    bool HasUsableAdministrator() const;

    bool Modified() const { return modified_; }

    // The header's two values, read and written directly.
    bool PasswordsInUse = false;
    int AutoLogoffMinutes = 0;

private:
    struct Entry {
        std::string Name;
        std::string Level;  // code, "0" or "1"
        std::string Field;
        PasswordFieldKind Kind = PasswordFieldKind::Damaged;
    };

    int IndexOf(std::string_view name) const;
    const Entry* Find(std::string_view name) const;
    std::string HashOf(std::string_view password) const;

    std::string fileName_;
    int hashIterations_;
    std::vector<Entry> entries_;
    bool plainFormat_ = true;
    bool modified_ = false;
    TStringEncoder encoder_;
};

// What start-up says about a loaded users file, one text per finding, each naming the file: the users whose
// entry is damaged (UsersFileDamagedEntriesText: the file, the names joined by ", "), and a file without an
// administrator who can log in (UsersFileNoAdministratorText: the file). Empty when all is well. Fixed
// English texts, like the start-up's other failures: the language library may not say them yet.
inline constexpr const char* UsersFileDamagedEntriesText =
    "Users file %s: the password entries of these users are damaged, and they cannot log in until an "
    "administrator gives them a new password: %s";
inline constexpr const char* UsersFileNoAdministratorText =
    "Users file %s: no administrator can log in, so no one can maintain the users. Restore the file from a "
    "backup, or have whoever installed the program make a new one.";
std::vector<std::string> UsersFileWarnings(const PasswordFile& file);
// Said by the users dialog's Done after text 412 when administrators are left but every one's entry is
// damaged (their names joined by ", "): the file would be saved with no one who can maintain it.
inline constexpr const char* UsersNoUsableAdministratorText =
    "The password entries of these administrators are damaged, so none of them can log in: %s. Reset the "
    "password of one of them, or make another user an administrator.";

// The one way the program saves the users file: file.Save(), then the after-save hook (when set) with the
// file's path. Raises what Save raises; the hook then does not run.
void SaveUsersFile(PasswordFile& file);

// Called after each successful SaveUsersFile, once, after the rename. Empty by default; the users-file watch
// sets it to expect the replacement it is about to see. Returns the hook it replaces.
using UsersFileSaveHook = std::function<void(const std::string& path)>;
UsersFileSaveHook SetUsersFileSaveHook(UsersFileSaveHook hook);

}  // namespace quelvin
