// The report's message boxes: the no-printer warning as the program shows it (its caption and text through
// the message seam), and the real box over a disabled main window: without parent, above that window, and
// taking a click.
#include "EntryFixture.h"

#include "platform/MessageBoxes.h"

#include "support/WindowClick.h"

#include <QMainWindow>
#include <QWindow>

namespace entrytest {
namespace {

TEST_F(EntryTest, NoPrinterWarningAsTheProgramShowsIt) {
    std::vector<MessageRequest> boxes;
    SetMessageResponder([&boxes](const MessageRequest& request) {
        boxes.push_back(request);
        return 1;
    });
    ReportDialogSeams().NoPrinterWarning = ShowNoPrinterWarning;
    HasPrinter = false;
    EXPECT_EQ(PrintReport(*context, false, false, nullptr), ReportNoPrinter);
    SetMessageResponder({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Kind, MessageKind::Warning);
    // An empty caption shows as a blank title.
    EXPECT_EQ(boxes[0].Caption, " ");
    EXPECT_EQ(ToCp1252(boxes[0].Text), Tok("T402"));
    EXPECT_TRUE(Generated.empty());
}

TEST_F(EntryTest, ReportBoxAboveTheDisabledOwner) {
    QMainWindow main;
    main.show();
    main.setEnabled(false);
    SetReportOwner(&main);
    std::vector<std::string> seen;
    QTimer::singleShot(0, &main, [&] {
        auto* box = qobject_cast<TdlgYesNo*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.push_back(box->isEnabled() ? "box on" : "box off");
        EXPECT_EQ(box->parentWidget(), nullptr);
        ASSERT_NE(box->windowHandle(), nullptr);
        seen.push_back(box->windowHandle()->transientParent() == main.windowHandle() ? "above the window"
                                                                                     : "not above it");
        ASSERT_FALSE(box->Buttons().isEmpty());
        testsupport::ClickThroughWindow(*box->Buttons().front());
        if (box->isVisible()) {
            seen.push_back("click ignored");
            box->done(2);
        }
    });
    ShowNoPrinterWarning();
    SetReportOwner(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"box on", "above the window"}));
}

}  // namespace
}  // namespace entrytest
