// The users file: its text enciphered with the field key (or, when the first byte's low bit is set, the
// bytes as the file holds them) loaded through PasswordFile, every user looked up and checked, each password
// field parsed, the header read and written again, and a save loaded back.
//
// Entries hashed with many iterations take that many rounds to check (up to 10 000 000 by the format); the
// target checks the passwords of entries with few iterations only, so that an input stays well within the
// time-out.

#include "FuzzSupport.h"

#include "clinic/users/PasswordField.h"
#include "clinic/users/PasswordFile.h"
#include "core/crypto/BuiltInKeys.h"
#include "core/crypto/StringEncoder.h"
#include "core/text/Cp1252.h"
#include "core/text/Lines.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace quelvin;
using fuzzsupport::Fail;

namespace {

constexpr int kIterations = kMinHashIterations;  // of the hashes a save makes
constexpr int kMaxCheckedIterations = 2000;      // entries above are not derived again
constexpr std::size_t kMaxSavedPlain = 4;        // a save hashes every plain entry: at most this many

bool Cheap(const std::string& field) {
    const auto entry = ParsePasswordHashEntry(field);
    return !entry || entry->Iterations <= kMaxCheckedIterations;
}

void CheckField(const std::string& field) {
    const auto entry = ParsePasswordHashEntry(field);
    if (!entry) return;
    if (entry->Salt.size() != 16 || entry->Hash.size() != 32) Fail("a hash entry with the wrong sizes");
    if (entry->Iterations < kMinHashIterations || entry->Iterations > kMaxHashIterations)
        Fail("a hash entry with iterations out of range");
    // What the formatter writes of an entry reads back as that entry.
    const auto again = ParsePasswordHashEntry(FormatPasswordHashEntry(*entry));
    if (!again || again->Iterations != entry->Iterations || again->Salt != entry->Salt ||
        again->Hash != entry->Hash)
        Fail("a hash entry does not read back as written");
}

void CheckHeader(std::string_view line) {
    bool inUse = false;
    int minutes = 7;
    if (!ParseUsersFileHeader(line, inUse, minutes)) {
        if (minutes != 7) Fail("a refused header changed the minutes");
        return;
    }
    bool again = !inUse;
    int minutesAgain = -1;
    if (!ParseUsersFileHeader(FormatUsersFileHeader(inUse, minutes), again, minutesAgain) || again != inUse ||
        minutesAgain != minutes)
        Fail("a header does not read back as written");
}

struct User {
    std::string Name;
    LoginLevel Level = LoginLevel::None;
    std::string Field;
    PasswordFieldKind Kind = PasswordFieldKind::Damaged;  // in the file it was read from
};

std::vector<User> Users(const PasswordFile& file) {
    std::vector<User> users;
    User user;
    for (int i = 0; file.GetUser(i, user.Name, user.Level, user.Field); ++i) {
        user.Kind = ClassifyPasswordField(user.Field, !file.PlainFormat());
        users.push_back(user);
    }
    return users;
}

void CheckUsers(const PasswordFile& file, std::size_t lines) {
    const std::vector<User> users = Users(file);
    if (users.size() > lines) Fail("more users than lines");
    // The format is the whole file's: plain only when no field begins like a hash entry.
    const bool anyHashLike =
        std::any_of(users.begin(), users.end(), [](const User& u) { return LooksLikeHashEntry(u.Field); });
    if (file.PlainFormat() == anyHashLike) Fail("the file's format is not that of its fields");
    std::vector<std::string> damaged;
    bool usableAdministrator = false;
    for (const User& user : users) {
        if (user.Kind == PasswordFieldKind::Damaged) damaged.push_back(user.Name);
        if (user.Kind != PasswordFieldKind::Damaged && user.Level == LoginLevel::Administrator)
            usableAdministrator = true;
    }
    if (file.DamagedUsers() != damaged) Fail("the damaged users are not those of damaged entries");
    if (file.HasUsableAdministrator() != usableAdministrator)
        Fail("a usable administrator is not one with an entry that is not damaged");
    const int admins = file.CountUsers(LoginLevel::Administrator);
    const int plain = file.CountUsers(LoginLevel::User);
    if (file.CountUsers(LoginLevel::Any) != static_cast<int>(users.size()) ||
        admins + plain != static_cast<int>(users.size()))
        Fail("user counts do not add up");
    for (std::size_t i = 0; i < users.size(); ++i) {
        const User& user = users[i];
        if (user.Level != LoginLevel::User && user.Level != LoginLevel::Administrator)
            Fail("a user without a level");
        CheckField(user.Field);
        std::string field;
        LoginLevel level = LoginLevel::None;
        if (!file.FindUser(user.Name, field, level)) Fail("a listed user is not found");
        // The first user of a name (in any letter case) answers for it.
        bool first = true;
        for (std::size_t j = 0; j < i; ++j) first = first && !SameTextCp1252(users[j].Name, user.Name);
        if (first && (field != user.Field || level != user.Level)) Fail("a name finds another user's entry");
        if (!first || !Cheap(user.Field)) continue;
        if (user.Kind == PasswordFieldKind::Plain && !file.CheckPassword(user.Name, user.Field))
            Fail("a plain entry does not match itself");
        // A damaged entry is no password at all, not even its own text.
        if (user.Kind == PasswordFieldKind::Damaged &&
            (file.CheckPassword(user.Name, user.Field) ||
             file.Verify(user.Name, user.Field) != LoginLevel::WrongPassword || file.NeedsRehash(user.Name)))
            Fail("a damaged entry lets someone in or asks to be hashed again");
        if (file.Verify(user.Name, user.Field + "x") == LoginLevel::UnknownUser)
            Fail("a listed user is unknown");
        file.NeedsRehash(user.Name);
    }
}

void CheckSaved(const PasswordFile& before, const std::string& path) {
    const std::vector<User> users = Users(before);
    std::size_t plain = 0;
    for (const User& user : users) {
        if (user.Name.find_first_of("\t\r\n") != std::string::npos || !Cheap(user.Field)) return;
        if (user.Kind == PasswordFieldKind::Plain) ++plain;
    }
    if (plain > kMaxSavedPlain) return;
    PasswordFile file(path, kIterations);
    if (!file.Load()) Fail("a users file loads once and not twice");
    file.Save();
    PasswordFile again(path, kIterations);
    if (!again.Load()) Fail("a saved users file does not load");
    if (again.PasswordsInUse != before.PasswordsInUse || again.AutoLogoffMinutes != before.AutoLogoffMinutes)
        Fail("the header changed through a save");
    const std::vector<User> saved = Users(again);
    if (saved.size() != users.size()) Fail("a save changed the number of users");
    for (std::size_t i = 0; i < users.size(); ++i) {
        if (saved[i].Name != users[i].Name || saved[i].Level != users[i].Level)
            Fail("a save changed a user's name or level");
        // A plain entry is stored hashed, and the same password still opens it; a damaged one stays damaged
        // (a damaged hash as read, other text gone); no entry is left readable.
        switch (users[i].Kind) {
            case PasswordFieldKind::Plain:
                if (saved[i].Kind != PasswordFieldKind::Hash) Fail("a save left a plain entry");
                if (!PasswordFieldMatches(saved[i].Field, saved[i].Kind, users[i].Field))
                    Fail("a saved entry does not match its password");
                break;
            case PasswordFieldKind::Damaged:
                if (saved[i].Kind != PasswordFieldKind::Damaged ||
                    saved[i].Field != (LooksLikeHashEntry(users[i].Field) ? users[i].Field : ""))
                    Fail("a save changed what a damaged entry holds, or mended it");
                break;
            case PasswordFieldKind::Hash:
                if (saved[i].Field != users[i].Field) Fail("a save changed a hash entry");
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    if (size == 0) return 0;
    const bool raw = (data[0] & 1) != 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> lines;
    for (const std::string_view line : Lines(body)) lines.emplace_back(line);
    if (!lines.empty()) CheckHeader(lines.front());

    std::string bytes(body);
    if (!raw) {
        const BuiltInKeyValues keys = BuiltInKeys();
        TStringEncoder encoder(keys.FieldIV, keys.FieldKey);
        bytes.clear();
        encoder.EncryptStream(body, bytes);
    }
    const std::string path =
        fuzzsupport::WriteScratch("_dedov.txt", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

    PasswordFile file(path, kIterations);
    if (!file.Load()) {
        if (file.CountUsers(LoginLevel::Any) != 0) Fail("a refused users file left users behind");
        return 0;
    }
    CheckUsers(file, raw ? bytes.size() : lines.size());
    CheckSaved(file, path);

    // The parser of the user lines on its own, over every line (the header's too).
    PasswordFile parsed(path, kIterations);
    parsed.ParseUserLines(lines);
    CheckUsers(parsed, lines.size());
    return 0;
}
