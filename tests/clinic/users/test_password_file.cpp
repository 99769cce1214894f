// PasswordFile on real files in a temporary folder: the header and user lines, the password field's forms,
// legacy files, saves and their failures, and the after-save hook.
#include "clinic/users/PasswordFile.h"

#include "clinic/users/PasswordField.h"
#include "core/crypto/BuiltInKeys.h"
#include "core/crypto/StringEncoder.h"
#include "core/ini/AtomicFile.h"

#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

using namespace quelvin;

namespace {

// Every PasswordFile below is built with this count, and kZoeEntry carries the same count in its
// second field, so NeedsRehash on it is false here but true for a file built with 2000.
constexpr int kTestIterations = 1000;
// "Zoë-2024" in the code page, hashed with salt bytes 0..15 and 1 000 iterations.
constexpr const char* kZoeEntry =
    "$pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw$CqXkqT0beU3G4EPs51aqgFYT1MkKMdFQUx9ll1Vdkyc";
// One byte per letter, in the code page and not UTF-8. The name spelt this way is looked up below
// with another byte in that place, which shows that names match without regard to letter case.
constexpr const char* kZoe = "Zo\xEB-2024";
// The word this program puts after the minutes.
constexpr const char* kWord = "QvUsers";

// The encoder takes the field IV and key of the given keys, by default the installed ones, so the
// bytes read back like a users file the program wrote. Passing altered keys gives content that
// Load cannot read.
std::string Encipher(std::string_view plain, const BuiltInKeyValues& keys = BuiltInKeys()) {
    TStringEncoder encoder(keys.FieldIV, keys.FieldKey);
    std::string cipher;
    encoder.EncryptStream(plain, cipher);
    return cipher;
}

// Reads the whole file and deciphers it with the keys installed now, so it must run while SetUp's
// test keys are in place. It is used to see the plain text that Save wrote.
std::string Decipher(const std::string& path) {
    const BuiltInKeyValues keys = BuiltInKeys();
    TStringEncoder encoder(keys.FieldIV, keys.FieldKey);
    std::string plain;
    encoder.DecryptStream(testsupport::readBytes(path), plain);
    return plain;
}

// Keeps only the permission bits. It gives 0 when stat fails, so a missing file never equals a
// real mode such as 0600.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// The stat result is not checked. A missing file gives the zeroed struct's 0, and the saves test
// only compares inodes of a file that exists.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// Each case gets its own temporary folder and a users-file path in it. The file itself exists only
// after a test writes or saves it.
class PasswordFileTest : public ::testing::Test {
protected:
    // The keys must be installed before WritePlain or a PasswordFile enciphers anything.
    void SetUp() override {
        testsupport::InstallTestKeys();
        path = dir.file("_dedov.txt");
    }
    // Keys and save hook are process-wide, so both are cleared here or they would carry over into
    // the next case.
    void TearDown() override {
        SetBuiltInKeys({});
        SetUsersFileSaveHook({});
    }
    // A users file whose plain text is `plain`, enciphered as the program does.
    void WritePlain(std::string_view plain) { dir.write("_dedov.txt", Encipher(plain)); }
    // EXPECT_TRUE records a missing user but carries on, returning the empty field, so a later
    // comparison fails as well instead of the case stopping.
    std::string Field(const PasswordFile& file, std::string_view name) {
        std::string field;
        LoginLevel level = LoginLevel::None;
        EXPECT_TRUE(file.FindUser(name, field, level)) << name;
        return field;
    }

    testsupport::TempDir dir;
    std::string path;
};

}  // namespace

// In the users lines, the first character is the level code (1 administrator, 0 user), then the
// name, a TAB and the password field.
TEST_F(PasswordFileTest, StoredHashEntryVerifiesAndBrokenFormsAreDamaged) {
    EXPECT_TRUE(ParsePasswordHashEntry(kZoeEntry));
    const std::string entry = kZoeEntry;
    // Each is kZoeEntry with one field altered: the count lowered or zero-padded, the salt or the
    // hash cut short, or a '#' put into the salt.
    const std::string notHashes[] = {
        "$pbkdf2-sha256$999$AAECAwQFBgcICQoLDA0ODw$CqXkqT0beU3G4EPs51aqgFYT1MkKMdFQUx9ll1Vdkyc",
        "$pbkdf2-sha256$01000$AAECAwQFBgcICQoLDA0ODw$CqXkqT0beU3G4EPs51aqgFYT1MkKMdFQUx9ll1Vdkyc",
        "$pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0O$CqXkqT0beU3G4EPs51aqgFYT1MkKMdFQUx9ll1Vdkyc",
        "$pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw$CqXkqT0beU3G4EPs51aqgFYT1MkKMdFQUx9ll1Vdky",
        "$pbkdf2-sha256$1000$AAECAwQFBgc#ICQoLDA0OD$CqXkqT0beU3G4EPs51aqgFYT1MkKMdFQUx9ll1Vdkyc",
    };
    // The header "1-0005" plus the word: '1' turns passwords on and "-0005" is the minutes field.
    // Zoë's line holds the valid entry, and each broken form becomes a user "legacyN" at level 0.
    std::string plain = std::string("1-0005") + kWord + "\r\n1zo\xEB\t" + entry + "\r\n";
    for (std::size_t i = 0; i < std::size(notHashes); ++i)
        plain += "0legacy" + std::to_string(i) + "\t" + notHashes[i] + "\r\n";
    WritePlain(plain);
    PasswordFile file(path, kTestIterations);
    ASSERT_TRUE(file.Load());
    // A file holding hash entries counts as hashed. Its other fields are then never taken as
    // plain-text passwords.
    EXPECT_FALSE(file.PlainFormat());
    EXPECT_EQ(file.Verify("ZO\xCB", kZoe), LoginLevel::Administrator) << "the name in other case";
    EXPECT_EQ(file.Verify("zo\xEB", "zo\xEB-2024"), LoginLevel::WrongPassword) << "passwords keep their case";
    // The trailing blank makes the check fail, because the candidate password is compared as
    // given.
    EXPECT_FALSE(file.CheckPassword("zo\xEB", "Zo\xEB-2024 "));
    EXPECT_FALSE(file.NeedsRehash("zo\xEB"));
    // A much higher current count still loads the file: each entry carries its own count.
    EXPECT_TRUE(PasswordFile(path, 600000).Load());
    for (std::size_t i = 0; i < std::size(notHashes); ++i) {
        const std::string name = "legacy" + std::to_string(i);
        EXPECT_FALSE(ParsePasswordHashEntry(notHashes[i])) << i;
        EXPECT_EQ(file.Verify(name, kZoe), LoginLevel::WrongPassword) << i;
        // A broken entry's own text never logs in, so a damaged field cannot serve as a plain
        // password.
        EXPECT_EQ(file.Verify(name, notHashes[i]), LoginLevel::WrongPassword) << "never its own text: " << i;
        EXPECT_FALSE(file.CheckPassword(name, notHashes[i])) << i;
        EXPECT_FALSE(file.NeedsRehash(name)) << "nothing known to hash again: " << i;
    }
    // Each broken form gives exactly one damaged user, five in all.
    EXPECT_EQ(file.DamagedUsers().size(), std::size(notHashes));
    EXPECT_EQ(file.Verify("nobody", kZoe), LoginLevel::UnknownUser);
    EXPECT_FALSE(file.NeedsRehash("nobody"));

    PasswordFile stronger(path, 2000);
    ASSERT_TRUE(stronger.Load());
    // Looked up in other letter case. The entry's 1000 is below this file's 2000, so it should be
    // hashed again.
    EXPECT_TRUE(stronger.NeedsRehash("ZO\xCB")) << "fewer iterations than the current count";
}

// The cases of a strict reading, one users file each: which entries are damaged, who logs in with what, what
// start-up says, and what the next save writes (then read again, the same logins hold).
TEST_F(PasswordFileTest, StrictReadingTable) {
    // kZoeEntry with its iteration count damaged ("1000" became "1O00").
    const std::string damagedHash =
        "$pbkdf2-sha256$1O00$AAECAwQFBgcICQoLDA0ODw$CqXkqT0beU3G4EPs51aqgFYT1MkKMdFQUx9ll1Vdkyc";
    const std::string zoe = kZoeEntry;
    struct Login {
        std::string name, password;
        LoginLevel level;
    };
    // A save writes a fresh salt, so such a field's exact text cannot be known. It is only checked
    // to parse as a hash entry.
    constexpr char kHash[] = "<hash>";  // saved as a fresh hash entry
    struct Case {
        const char* what;
        std::string lines;
        bool plainFormat;
        std::vector<std::string> damaged;
        bool usableAdministrator;
        std::vector<Login> logins;
        std::vector<std::pair<std::string, std::string>> saved;  // name, field after the next save
    };
    const Case cases[] = {
        {"empty field in a plain file",
         "1admin\tSecret1\r\n0nurse\t \r\n",
         true,
         {"nurse"},
         true,
         {{"admin", "Secret1", LoginLevel::Administrator},
          {"nurse", "", LoginLevel::WrongPassword},
          {"nurse", " ", LoginLevel::WrongPassword}},
         {{"admin", kHash}, {"nurse", ""}}},
        {"empty field in a hashed file",
         "1zoe\t" + zoe + "\r\n0nurse\t\r\n",
         false,
         {"nurse"},
         true,
         {{"zoe", kZoe, LoginLevel::Administrator}, {"nurse", "", LoginLevel::WrongPassword}},
         {{"zoe", zoe}, {"nurse", ""}}},
        {"damaged hash and plain text in a hashed file",
         "1zoe\t" + zoe + "\r\n0doc\t" + damagedHash + "\r\n0ann\tann-pass\r\n",
         false,
         {"doc", "ann"},
         true,
         {{"zoe", kZoe, LoginLevel::Administrator},
          {"doc", damagedHash, LoginLevel::WrongPassword},
          {"doc", kZoe, LoginLevel::WrongPassword},
          {"ann", "ann-pass", LoginLevel::WrongPassword}},
         {{"zoe", zoe}, {"doc", damagedHash}, {"ann", ""}}},
        {"damaged administrator line",
         "1admin\t" + damagedHash + "\r\n0zoe\t" + zoe + "\r\n",
         false,
         {"admin"},
         false,
         {{"admin", damagedHash, LoginLevel::WrongPassword}, {"zoe", kZoe, LoginLevel::User}},
         {{"admin", damagedHash}, {"zoe", zoe}}},
        {"a damaged hash as the file's only entry",
         "1admin\t" + damagedHash + "\r\n",
         false,
         {"admin"},
         false,
         {{"admin", damagedHash, LoginLevel::WrongPassword}},
         {{"admin", damagedHash}}},
        {"plain file migrated",
         "1admin\tSecret1\r\n0nurse\tn\xFCrse99\r\n",
         true,
         {},
         true,
         {{"admin", "Secret1", LoginLevel::Administrator},
          {"nurse", "n\xFCrse99", LoginLevel::User},
          {"nurse", "N\xFCrse99", LoginLevel::WrongPassword}},
         {{"admin", kHash}, {"nurse", kHash}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The header "10030" plus the word: passwords on, 30 minutes.
        WritePlain(std::string("10030") + kWord + "\r\n" + c.lines);
        PasswordFile file(path, kTestIterations);
        ASSERT_TRUE(file.Load());
        EXPECT_EQ(file.PlainFormat(), c.plainFormat);
        EXPECT_EQ(file.DamagedUsers(), c.damaged);
        EXPECT_EQ(file.HasUsableAdministrator(), c.usableAdministrator);
        std::vector<std::string> warnings;
        // Damaged names are joined with ", " in file order; the third case expects "doc, ann".
        if (!c.damaged.empty()) {
            std::string names;
            for (const std::string& name : c.damaged) names += (names.empty() ? "" : ", ") + name;
            warnings.push_back(
                "Users file " + path +
                ": the password entries of these users are damaged, and they cannot log in until "
                "an administrator gives them a new password: " +
                names);
        }
        // This second warning comes only when no administrator can log in, after the damaged-users
        // one when both apply.
        if (!c.usableAdministrator)
            warnings.push_back(
                "Users file " + path +
                ": no administrator can log in, so no one can maintain the users. Restore the file "
                "from a backup, or have whoever installed the program make a new one.");
        EXPECT_EQ(UsersFileWarnings(file), warnings);
        for (const Login& login : c.logins) {
            EXPECT_EQ(file.Verify(login.name, login.password), login.level)
                << login.name << " " << login.password;
        }

        // Saving then reading again checks that plain fields were hashed, damaged ones kept word
        // for word, and empty ones stayed empty.
        file.Save();
        PasswordFile again(path, kTestIterations);
        ASSERT_TRUE(again.Load());
        for (const auto& [name, field] : c.saved) {
            if (field == kHash) {
                EXPECT_TRUE(ParsePasswordHashEntry(Field(again, name))) << name;
            } else {
                EXPECT_EQ(Field(again, name), field) << name;
            }
        }
        EXPECT_EQ(again.DamagedUsers(), c.damaged) << "a save mends nothing by itself";
        // Only a case whose first saved field became a fresh hash proves that the file left the
        // plain format.
        if (!c.saved.empty() && std::string(c.saved.front().second) == kHash) {
            EXPECT_FALSE(again.PlainFormat());
        }
        for (const Login& login : c.logins) {
            EXPECT_EQ(again.Verify(login.name, login.password), login.level)
                << "after the save: " << login.name << " " << login.password;
        }
        // No password that logged in may still stand as a whole field, "\t" + password + "\r\n",
        // in the saved text.
        const std::string saved = Decipher(path);
        for (const Login& login : c.logins) {
            if (login.level != LoginLevel::WrongPassword) {
                EXPECT_EQ(saved.find("\t" + login.password + "\r\n"), std::string::npos) << login.password;
            }
        }
        // An administrator's new password mends a damaged entry.
        for (const std::string& name : c.damaged) {
            // An administrator's SetPassword replaces the damaged field, so the user can log in
            // and is no longer listed as damaged.
            ASSERT_TRUE(again.SetPassword(name, "fresh-1"));
            EXPECT_NE(again.Verify(name, "fresh-1"), LoginLevel::WrongPassword) << name;
        }
        EXPECT_TRUE(again.DamagedUsers().empty());
    }
}

TEST_F(PasswordFileTest, HeaderTable) {
    struct Case {
        std::string plain;
        bool loads;
        bool inUse;
        int minutes;
    };
    const std::string word = kWord;
    // The header is one on/off character, four characters of signed minutes, then the word,
    // matched exactly and case-sensitively, with nothing after it.
    const Case cases[] = {
        {"0-0005" + word + "\r\n", true, false, -5}, {"10030" + word + "\r\n", true, true, 30},
        {"1003O" + word + "\r\n", true, true, 0},  // minutes that are no number read as 0
        {"x0030" + word + "\n", true, false, 30},  // anything but "1" is off; LF alone ends a line
        {"10030QvUserz\r\n", false, false, 0},       {"10030qvusers\r\n", false, false, 0},
        {"10030" + word + "!\r\n", false, false, 0}, {"", false, false, 0},
    };
    for (const Case& c : cases) {
        // Each case adds one administrator line, so a header that fails leaves zero users and a
        // good one leaves one.
        WritePlain(c.plain + "1admin\tsecret\r\n");
        PasswordFile file(path, kTestIterations);
        EXPECT_EQ(file.Load(), c.loads) << c.plain;
        EXPECT_EQ(file.CountUsers(LoginLevel::Any), c.loads ? 1 : 0) << c.plain;
        if (!c.loads) continue;
        EXPECT_EQ(file.PasswordsInUse, c.inUse) << c.plain;
        EXPECT_EQ(file.AutoLogoffMinutes, c.minutes) << c.plain;
    }
    // Written back as read.
    WritePlain("10030" + word + "\r\n");
    PasswordFile on(path, kTestIterations);
    ASSERT_TRUE(on.Load());
    on.Save();
    EXPECT_EQ(Decipher(path), "10030" + word + "\r\n");
    // Never loaded, so passwords stay off. The minutes -5 are written sign-first and padded to
    // four characters, "-0005".
    PasswordFile off(path, kTestIterations);
    off.AutoLogoffMinutes = -5;
    off.Save();
    EXPECT_EQ(Decipher(path), "0-0005" + word + "\r\n");
}

TEST_F(PasswordFileTest, ContentThatCannotBeReadGivesFalseWithoutRaising) {
    const std::string other = [] {
        BuiltInKeyValues keys = BuiltInKeys();
        keys.FieldKey = "zzzzz";
        return Encipher(std::string("10030") + kWord + "\r\n1admin\tsecret\r\n", keys);
    }();
    // Empty, 17 or 32 bytes of 'x', content enciphered with another key, and an enciphered empty
    // text: each makes Load return false without throwing and leaves no users.
    const std::string contents[] = {"", std::string(17, 'x'), std::string(32, 'x'), other, Encipher("")};
    for (const std::string& bytes : contents) {
        dir.write("_dedov.txt", bytes);
        PasswordFile file(path, kTestIterations);
        bool loaded = true;
        EXPECT_NO_THROW(loaded = file.Load()) << bytes.size();
        EXPECT_FALSE(loaded) << bytes.size();
        EXPECT_EQ(file.CountUsers(LoginLevel::Any), 0);
    }
    std::filesystem::remove(path);
    EXPECT_FALSE(PasswordFile(path, kTestIterations).Load()) << "missing";
}

TEST_F(PasswordFileTest, UserLinesAndNamesInOtherLetterCase) {
    // " secret " is read with its blanks trimmed. The code-2 line and the line without a TAB are
    // dropped, leaving three users.
    WritePlain(std::string("10030") + kWord +
               "\r\n1admin\t secret \r\n2gone\tpw\r\n0\xC4RZTIN\tabcdef\r\nno tab line\r\n0Bob\tbob123\r\n");
    PasswordFile file(path, kTestIterations);
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.CountUsers(LoginLevel::Any), 3) << "code 2 and the line without a TAB are dropped";
    EXPECT_EQ(file.CountUsers(LoginLevel::User), 2);
    EXPECT_EQ(file.CountUsers(LoginLevel::Administrator), 1);
    EXPECT_EQ(Field(file, "ADMIN"), "secret") << "read without its blanks";
    EXPECT_EQ(file.Verify("Admin", "secret"), LoginLevel::Administrator);
    EXPECT_FALSE(file.Modified());

    std::string name;
    std::string field;
    LoginLevel level = LoginLevel::None;
    // GetUser counts from 0 over the kept users in file order, so index 1 is the third line's
    // user. With three users, 3 and -1 are out of range.
    ASSERT_TRUE(file.GetUser(1, name, level, field));
    EXPECT_EQ(name, "\xC4RZTIN");
    EXPECT_FALSE(file.GetUser(3, name, level, field));
    EXPECT_FALSE(file.GetUser(-1, name, level, field));

    // Found although the letter with the high byte is written in the other case.
    EXPECT_TRUE(file.SetLevel("\xE4rztin", LoginLevel::Administrator));
    EXPECT_TRUE(file.Modified());
    EXPECT_TRUE(file.FindUser("\xE4RZTIN", field, level));
    EXPECT_EQ(level, LoginLevel::Administrator);
    EXPECT_TRUE(file.DeleteUser("BOB"));
    EXPECT_FALSE(file.DeleteUser("bob"));
    EXPECT_FALSE(file.SetLevel("nobody", LoginLevel::User));
    EXPECT_FALSE(file.SetPassword("nobody", "x"));
    // A known name returns false, but its password and level are replaced in place, as the next
    // Verify shows.
    EXPECT_FALSE(file.AddUser("ADMIN", "newpass", LoginLevel::User)) << "a known name is changed in place";
    EXPECT_EQ(file.Verify("admin", "newpass"), LoginLevel::User);
    EXPECT_EQ(file.CountUsers(LoginLevel::Any), 2);

    // Save writes only the kept users: "gone" and Bob are not in the text, and the header is
    // first, unchanged.
    file.Save();
    EXPECT_FALSE(file.Modified());
    const std::string plain = Decipher(path);
    EXPECT_EQ(plain.find("gone"), std::string::npos);
    EXPECT_EQ(plain.find("Bob"), std::string::npos);
    EXPECT_EQ(plain.substr(0, plain.find("\r\n")), std::string("10030") + kWord);
    PasswordFile again(path, kTestIterations);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Verify("\xE4rztin", "abcdef"), LoginLevel::Administrator);
}

TEST_F(PasswordFileTest, NamesThatWouldBreakTheLineFormatAreRefused) {
    PasswordFile file(path, kTestIterations);
    // TAB, CR, LF, '%', two bytes outside the allowed set, and the empty name. Each is refused
    // before anything changes, so the file stays empty and unmodified.
    for (const std::string& bad :
         {std::string("a\tb"), std::string("a\rb"), std::string("a\nb"), std::string("a%b"),
          std::string("a\x81"), std::string("a\x7F"), std::string()}) {
        EXPECT_FALSE(IsAcceptableUserName(bad)) << bad;
        EXPECT_THROW(file.AddUser(bad, "secret", LoginLevel::User), EUserNameError);
    }
    EXPECT_EQ(file.CountUsers(LoginLevel::Any), 0);
    EXPECT_FALSE(file.Modified());
    // One byte above 0x7F is accepted while another is refused, so the rule follows the code
    // page's characters, not a byte range.
    EXPECT_TRUE(IsAcceptableUserName("Dr. \xC4rztin \x80"));
    EXPECT_FALSE(IsUserNameCharacter(U'\u0100')) << "outside the code page";
    EXPECT_TRUE(IsUserNameCharacter(U'\u20AC'));

    // A lone CR stays inside a line on reading; such a name is not written back.
    WritePlain(std::string("10030") + kWord + "\r\n1ad\rmin\tsecret\r\n");
    PasswordFile loaded(path, kTestIterations);
    ASSERT_TRUE(loaded.Load());
    EXPECT_THROW(loaded.Save(), EUserNameError);
    EXPECT_EQ(Decipher(path), std::string("10030") + kWord + "\r\n1ad\rmin\tsecret\r\n");
}

TEST_F(PasswordFileTest, LegacyFileIsHashedWholeAtTheFirstSave) {
    // The third password has a blank and a TAB inside. Everything after the line's first TAB is
    // the field, and the TAB is kept.
    const std::pair<std::string, std::string> users[] = {
        {"admin", "Secret1"}, {"nurse", "n\xFCrse99"}, {"doc", "pa ss\tword"}};
    std::string plain = std::string("10030") + kWord + "\r\n";
    for (const auto& [name, password] : users) plain += "1" + name + "\t" + password + "\r\n";
    WritePlain(plain);
    PasswordFile file(path, kTestIterations);
    ASSERT_TRUE(file.Load());
    for (const auto& [name, password] : users) {
        EXPECT_EQ(file.Verify(name, password), LoginLevel::Administrator) << name;
        // Plain-text fields verify but always count as needing a hash.
        EXPECT_TRUE(file.NeedsRehash(name));
    }
    // Every plain field is hashed at the first save, so no password text stays in the file.
    file.Save();
    const std::string saved = Decipher(path);
    for (const auto& [name, password] : users) EXPECT_EQ(saved.find(password), std::string::npos) << name;
    PasswordFile again(path, kTestIterations);
    ASSERT_TRUE(again.Load());
    for (const auto& [name, password] : users) {
        EXPECT_TRUE(ParsePasswordHashEntry(Field(again, name))) << name;
        EXPECT_EQ(again.Verify(name, password), LoginLevel::Administrator) << name;
        EXPECT_FALSE(again.NeedsRehash(name));
    }
}

TEST_F(PasswordFileTest, NewPasswordsAreStoredAsTrimmedHashes) {
    PasswordFile file(path, kTestIterations);
    // The stored hash takes the iteration count the file was built with.
    EXPECT_TRUE(file.AddUser("admin", DefaultUserPassword(), LoginLevel::Administrator));
    EXPECT_TRUE(file.AddUser("user", "  spaced  ", LoginLevel::User));
    const auto entry = ParsePasswordHashEntry(Field(file, "admin"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Iterations, kTestIterations);
    EXPECT_EQ(file.Verify("admin", DefaultUserPassword()), LoginLevel::Administrator);
    // Blanks around a new password are trimmed before hashing, so the trimmed form logs in.
    EXPECT_EQ(file.Verify("user", "spaced"), LoginLevel::User);
    EXPECT_TRUE(file.SetPassword("USER", " abcdef"));
    EXPECT_EQ(file.Verify("user", "abcdef"), LoginLevel::User);
    EXPECT_NE(Field(file, "user"), Field(file, "admin"));
    // Two hashes of one password differ by their salt.
    file.SetPassword("admin", "abcdef");
    // With the same password, the two fields still differ because each hash gets its own salt.
    EXPECT_NE(Field(file, "user"), Field(file, "admin"));
}

TEST_F(PasswordFileTest, SavesAreAtomicKeepModesAndRefuseReadOnlyFiles) {
    // A new file is 0600.
    PasswordFile file(path, kTestIterations);
    file.AddUser("admin", "secret", LoginLevel::Administrator);
    file.Save();
    EXPECT_EQ(ModeOf(path), 0600u);

    // An existing 0640 file keeps its bits, and every save replaces the inode.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const ino_t before = InodeOf(path);
    file.Save();
    EXPECT_EQ(ModeOf(path), 0640u);
    // The changed inode shows that the save wrote a new file and renamed it into place, with the
    // old mode carried over.
    EXPECT_NE(InodeOf(path), before);

    // A read-only file stays as it is, mode bits included (root passes the permission check).
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string bytes = testsupport::readBytes(path);
    file.SetPassword("admin", "other1");
    try {
        // A read-only file is refused with this message. Its bytes and mode stay, and the unsaved
        // change keeps Modified true.
        file.Save();
        ADD_FAILURE() << "a read-only users file was replaced";
    } catch (const EFileWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    EXPECT_EQ(testsupport::readBytes(path), bytes);
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_TRUE(file.Modified());

    // Below a regular file nothing can be made.
    const std::string blocker = dir.write("plain", "x");
    // The path runs below a regular file, so the save fails with ENOTDIR and leaves that file's
    // bytes alone.
    PasswordFile below(blocker + "/_dedov.txt", kTestIterations);
    try {
        below.Save();
        ADD_FAILURE() << "saved below a file";
    } catch (const EFileWriteError& e) {
        EXPECT_EQ(e.Errno, ENOTDIR);
    }
    EXPECT_EQ(testsupport::readBytes(blocker), "x");
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        entries += e.is_regular_file() ? 1 : 0;
    // Only the users file and "plain" remain, so no failed save left a temporary file.
    EXPECT_EQ(entries, 2) << "no temporary file left";
}

TEST_F(PasswordFileTest, SaveUsersFileRunsTheHookOnceAfterTheRename) {
    PasswordFile file(path, kTestIterations);
    file.AddUser("admin", "secret", LoginLevel::Administrator);
    std::vector<std::string> calls;
    // The hook is given the saved path and can already load the new content from it, so it runs
    // after the rename.
    SetUsersFileSaveHook([&](const std::string& saved) {
        calls.push_back(saved);
        // The replacement is in place when the hook runs.
        PasswordFile seen(saved, kTestIterations);
        EXPECT_TRUE(seen.Load());
        EXPECT_EQ(seen.Verify("admin", "secret"), LoginLevel::Administrator);
    });
    SaveUsersFile(file);
    EXPECT_EQ(calls, std::vector<std::string>{path});

    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // A failed save throws before the hook, so the call count stays at one.
    EXPECT_THROW(SaveUsersFile(file), EFileWriteError);
    EXPECT_EQ(calls.size(), 1u) << "no hook after a failed save";
}

}  // namespace
