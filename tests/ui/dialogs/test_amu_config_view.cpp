// The monitor-configuration view on the offscreen platform, localised with the shipped language library, on
// study files made here.
#include "ui/dialogs/DlgAmuConfig.h"

#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"

#include "support/QtApp.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <memory>

namespace {

using namespace quelvin;

class AmuConfigViewTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    // Members are built in declaration order, so the temp folder and the view already exist when
    // this body loads the shipped language library into `library`.
    AmuConfigViewTest() { library = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll"); }
    ~AmuConfigViewTest() override {
        // The view is released first and the library second, both before the temp folder member is
        // destroyed.
        view.reset();
        library.reset();
    }
    // findChild gives null when no child carries this object name, so every use of Label() relies
    // on the form naming its label so.
    QLabel* Label() { return view->findChild<QLabel*>("pnlAmuConfig"); }

    testsupport::TempDir dir;
    std::unique_ptr<TResourceDLL> library;
    std::unique_ptr<TDlgAmuConfig> view = std::make_unique<TDlgAmuConfig>();
};

TEST_F(AmuConfigViewTest, ShowsTheTestsRecordAsPlainTextAndEscapeIsDone) {
    TQuelvinProFile study;
    study.Open(dir.file("study.qvp"));
    study.SetMerlo2Config(testsupport::Merlo2Config(7, 22));
    view->SetModelText([] { return std::string("Model <X>"); });
    // Queued with zero delay, the key press runs only once Execute's modal loop is processing
    // events; with the view as context it is dropped if the view is gone.
    QTimer::singleShot(0, view.get(), [this] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &escape);
    });
    EXPECT_EQ(view->Execute(study), 1);
    const QString text = Label()->text();
    // The label starts with an empty line, then the localised caption and ": ", then the model
    // text with its angle brackets kept as typed.
    EXPECT_TRUE(text.startsWith("\n" + FromCp1252(GetResourceString(341)) + ": Model <X>\n"))
        << text.toStdString();
    EXPECT_EQ(Label()->textFormat(), Qt::PlainText);

    TQuelvinProFile bare;
    bare.Open(dir.file("bare.qvp"));
    // With a reading count of zero the view shows a fixed English line rather than a localised
    // text.
    bare.SetReadingCount(0);
    view->ShowConfig(bare);
    EXPECT_EQ(view->Text(), "Quelvin Pro File not enabled.");
    TQuelvinProFile closed;
    // A study that was never opened gives localised text 63.
    view->ShowConfig(closed);
    EXPECT_EQ(view->Text(), FromCp1252(GetResourceString(63)));
}

}  // namespace
