// The users file and the login at start: an unreadable users file, and a program closed from outside while
// its login prompt waits, end the run before the first showing; damaged entries are said, naming the file.
#include "ProgramHarness.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/crypto/StringEncoder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using e2e::Info;
using e2e::ProgramFolder;
using e2e::ProgramResult;

namespace {

// A settings file past its first run, whose last profile is "Before".
const char* const kSettings =
    "[Defaults]\r\nPrevious Config=Before\r\n[Config Before]\r\nFirst time=0\r\n"
    "[Config Ward 3]\r\nFirst time=0\r\n";

const char* const kUnreadableText = "The users file cannot be read. The program will close.";

// A users file of the plain text `plain`, enciphered as the program enciphers it.
void WriteUsersFilePlain(const std::string& path, const std::string& plain) {
    quelvin::TStringEncoder encoder(quelvin::BuiltInKeys().FieldIV, quelvin::BuiltInKeys().FieldKey);
    std::string cipher;
    encoder.EncryptStream(plain, cipher);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << cipher;
}

// A users file whose header line ends in another word.
void WriteUsersFileWithWrongWord(const std::string& path) {
    WriteUsersFilePlain(path, "10030NotTheWord\r\n1admin\tsecret1\r\n");
}

// The run ended by itself before the first showing chose a profile, and shutdown ran last.
void ExpectEndedBeforeFirstShowing(const ProgramFolder& folder, const ProgramResult& run) {
    EXPECT_TRUE(run.Exited);
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(folder.ConfigValue("Defaults", "Previous Config").value_or(""), "Before");
    const std::vector<std::string> lines = Info(run.LogLines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "End of run.");
}

TEST(StartUpUsersFile, MissingOrWithAWrongWordEndsTheRun) {
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "wrong word");
        ProgramFolder folder;
        folder.WriteConfig(kSettings);
        if (missing)
            std::filesystem::remove(folder.UsersFilePath());
        else
            WriteUsersFileWithWrongWord(folder.UsersFilePath());
        const ProgramResult run = folder.Run({"/P:Ward 3"});
        ExpectEndedBeforeFirstShowing(folder, run);
        ASSERT_EQ(run.Boxes.size(), 1u);
        EXPECT_EQ(run.Boxes[0].Kind, "Warning");
        EXPECT_EQ(run.Boxes[0].Text, kUnreadableText);
        const std::vector<std::string> lines = Info(run.LogLines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), kUnreadableText), lines.end());
    }
}

// No event loop runs between the creation's log lines and the prompt's own loop, so the signal is handled
// while the prompt waits; a prompt that did not give way would keep the program running past its time-out.
TEST(StartUpLogin, ClosedFromOutsideWhileThePromptWaits) {
    ProgramFolder folder;
    folder.WriteConfig(kSettings);
    folder.WriteUsersFile(true, 0);
    auto program = folder.Start({"/P:Ward 3"});
    ASSERT_TRUE(folder.WaitForLogLine("M2DLL version"));
    program->Signal(SIGTERM);
    const ProgramResult run = folder.Finish(*program);
    ExpectEndedBeforeFirstShowing(folder, run);
    EXPECT_TRUE(run.Boxes.empty());
}

// A hashed users file whose administrator's hash is damaged and whose other user has no password: both are
// locked out, and start-up says so in the log, naming the file, and in a box unless a command file runs.
TEST(StartUpUsersFile, DamagedEntriesAreSaidNamingTheFile) {
    const std::string hash =
        "$pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw$CqXkqT0beU3G4EPs51aqgFYT1MkKMdFQUx9ll1Vdkyc";
    const std::string damaged =
        "$pbkdf2-sha256$1O00$AAECAwQFBgcICQoLDA0ODw$CqXkqT0beU3G4EPs51aqgFYT1MkKMdFQUx9ll1Vdkyc";
    for (const bool commandFile : {true, false}) {
        SCOPED_TRACE(commandFile ? "with a command file" : "attended");
        ProgramFolder folder;
        folder.WriteConfig(kSettings);
        WriteUsersFilePlain(folder.UsersFilePath(),
                            "0-0005QvUsers\r\n1admin\t" + damaged + "\r\n0zoe\t" + hash + "\r\n0ann\t\r\n");
        const std::vector<std::string> said = {
            "Users file " + folder.UsersFilePath() +
                ": the password entries of these users are damaged, and they cannot log in until an "
                "administrator "
                "gives them a new password: admin, ann",
            "Users file " + folder.UsersFilePath() +
                ": no administrator can log in, so no one can maintain the users. Restore the file from a "
                "backup, or have whoever installed the program make a new one."};
        ProgramResult run;
        if (commandFile) {
            std::ofstream(folder.File("cmd.ini"), std::ios::binary) << "[Action]\r\nAction=quel_download\r\n";
            run = folder.Run({"/A:" + folder.File("cmd.ini")}, std::chrono::seconds(90));
            EXPECT_TRUE(run.Boxes.empty()) << "a run nobody attends is not stopped by a box";
        } else {
            auto program = folder.Start({});
            ASSERT_TRUE(folder.WaitForLogLine("Launched as stand-alone application."));
            // The box is answered at once; the signal is taken once the program's loop runs again.
            ASSERT_TRUE(folder.WaitForLogLine(said[1]));
            program->Signal(SIGTERM);
            run = folder.Finish(*program);
            ASSERT_EQ(run.Boxes.size(), 1u);
            EXPECT_EQ(run.Boxes[0].Kind, "Warning");
            EXPECT_EQ(run.Boxes[0].Caption, "Quelvin Pro");
            EXPECT_EQ(run.Boxes[0].Text, said[0] + "\n\n" + said[1]);
        }
        const std::vector<std::string> lines = Info(run.LogLines);
        for (const std::string& line : said)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        EXPECT_EQ(lines.back(), "End of run.");
    }
}

}  // namespace
