// The program-study logic through the built libm2dllprj.so against monitor-sim on a pseudo-terminal: OK
// stores the profile, builds the record and programs the monitor, whose transcript shows the record's
// host pages as they were written.

#include "tests/monitor/e2e/M2SimFixture.h"

#include "core/text/DateTime.h"
#include "monitor/merlo2/M2UploadRun.h"
#include "monitor/merlo2/Merlo2Object.h"

#include "support/TempDir.h"

#include <string>
#include <vector>

namespace {

using monitore2e::M2SimFixture;

TEST_F(M2SimFixture, TheUploadLogicProgramsTheMonitor) {
    const std::string transcript = Dir.file("transcript.txt");
    StartSim(4, {"--readings", "0", "--transcript", transcript});
    Settings.SetM2UplPatientName("DOE JANE");
    Settings.SetM2UplPatientID("ID-4711");
    Settings.SetM2UplAwakeTime(quelvin::EncodeTime(7, 0, 0, 0));
    Settings.SetM2UplAsleepTime(quelvin::EncodeTime(22, 0, 0, 0));
    Settings.SetM2UplMaxPressure(200);

    std::vector<std::string> boxes;
    quelvin::TransferServices services;
    services.Settings = [this]() -> quelvin::TConfigFile& { return Settings; };
    services.CommandFile = [] { return static_cast<quelvin::TActionFile*>(nullptr); };
    services.Log = [] { return static_cast<quelvin::TLog*>(nullptr); };
    services.Text = [](int number) { return "text " + std::to_string(number); };
    services.Boxes.ShowWarning = [&boxes](std::string_view, std::string_view text) {
        boxes.emplace_back(text);
        return 1;
    };
    services.Boxes.AskYesNo = [&boxes](std::string_view, std::string_view text) {
        boxes.emplace_back(text);
        return 7;
    };
    services.Now = [] { return quelvin::Now(); };
    quelvin::TMerlo2Object m2(Settings);
    quelvin::M2UploadRun run(services, m2);
    run.PressureItems = {"160", "180", "200", "220"};
    run.LoadSettings();

    EXPECT_EQ(run.Okay(), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(GetComPort(), 0);
    ASSERT_EQ(Sim->Stop(), 0);

    // Page writes (":" ":" page, eight bytes): the name, the ID and the times and pressure, written out
    // by hand from the record's layout.
    const std::string text = testsupport::readBytes(transcript);
    EXPECT_NE(text.find("H  3A3A00444F45204A414E45"), std::string::npos) << "page 0: \"DOE JANE\"";
    EXPECT_NE(text.find("H  3A3A0449442D3437313120"), std::string::npos) << "page 4: \"ID-4711 \"";
    EXPECT_NE(text.find("H  3A3A0616000700C8002020"), std::string::npos)
        << "page 6: asleep 22:00, awake 07:00, 200 mmHg, spaces";
}

}  // namespace
