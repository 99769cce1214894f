// The caliper editor's window: what it opens with, a click on a bar's groove (one page, no repeat while the
// button is held), the jog buttons, the name filter, Save's checks and Cancel's question, and the modal
// results of EditCaliper.
#include "CaliperFixture.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/Format.h"
#include "platform/ResourceLoader.h"
#include "ui/main/DlgEditCalipers.h"
#include "ui_DlgEditCalipers.h"

#include <QClipboard>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

namespace {

using namespace quelvin;

// Every time here falls on the day of the editor fixture's study.
TDateTime At(int hour, int minute, int second) {
    return EncodeDate(2005, 6, 1) + EncodeTime(hour, minute, second, 0);
}

// Sends only the press, with the button reported as held; pair it with Release.
void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

void Release(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A point on the groove near its right end.
QPoint GrooveEnd(QSlider* bar) {
    // The option mirrors the slider's own state so the style computes the same geometry the slider
    // uses for its hit test.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.tickPosition = bar->tickPosition();
    opt.tickInterval = bar->tickInterval();
    opt.pageStep = bar->pageStep();
    opt.singleStep = bar->singleStep();
    const QRect groove = bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, bar);
    // Two pixels inside the groove's right end, right of the handle while the handle is not near
    // the maximum.
    const QPoint at(groove.right() - 2, groove.center().y());
    // If the point hit the handle instead, the click would grab it rather than page.
    EXPECT_EQ(bar->style()->hitTestComplexControl(QStyle::CC_Slider, &opt, at, bar), QStyle::SC_SliderGroove);
    return at;
}

class CaliperEditorTest : public ::testing::Test {
protected:
    CaliperEditorTest() {
        mainwintest::EnsureApp();
        // Kept in library_ for the fixture's life so GetResourceString and the dialog's texts
        // resolve from it.
        library_ = LoadResourceDLL(std::string(TEST_LANG_DIR) + "/uitext.dll");
        SetMessageResponder([this](const MessageRequest& box) {
            Boxes.push_back(ToCp1252(box.Caption) + "|" + ToCp1252(box.Text));
            return Answer;
        });
        list.StudyBegin = At(8, 0, 0);
        list.StudyEnd = At(10, 0, 40);
        TCalipersRec other{At(9, 30, 0), At(9, 45, 0), true, "Other"};
        // Added second, so it is item 1; its seconds are dropped to whole minutes in the editor:
        // 08:17:40 gives 17 and 09:02:10 gives 62, and the study end 10:00:40 gives a maximum of
        // 120.
        TCalipersRec edited{At(8, 17, 40), At(9, 2, 10), true, "Caliper 1"};
        list.Add(other);
        list.Add(edited);
    }
    // Clears the responder so later boxes do not reach this destroyed fixture's Boxes.
    ~CaliperEditorTest() override { SetMessageResponder({}); }

    std::unique_ptr<TdlgEditCalipers> Open(bool isNew = false) {
        auto dialog = std::make_unique<TdlgEditCalipers>(list, isNew, provider);
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }

    TCalipersList list;
    std::array<TStatValues, StatVariableCount> summary{};
    // Copies summary into the dialog's output; summary starts zeroed, so the editor shows "-" and
    // a sample count of 0.
    WindowSummaryProvider provider = [this](const TTimeWindow&,
                                            std::array<TStatValues, StatVariableCount>& v) { v = summary; };
    std::vector<std::string> Boxes;
    int Answer = 6;

private:
    std::unique_ptr<TResourceDLL> library_;
};

TEST_F(CaliperEditorTest, OpensOnTheCaliperInWholeMinutes) {
    auto dialog = Open();
    Ui::dlgEditCalipers& f = dialog->Form();
    EXPECT_EQ(f.edCalipersName->text(), "Caliper 1");
    EXPECT_EQ(f.tbStartTime->value(), 17);
    EXPECT_EQ(f.tbStopTime->value(), 62);
    EXPECT_EQ(f.tbStopTime->maximum(), 120);
    EXPECT_EQ(f.tbStartTime->pageStep(), 15);
    EXPECT_EQ(f.lblStartTimeValue->text(), "08:17 06/01/2005");
    EXPECT_EQ(f.lblEndTimeValue->text(), "09:02 06/01/2005");
    // From minute 17 to 62 is 45 minutes, formatted as 0 and 45.
    EXPECT_EQ(f.lblCaliperDurationValue->text().toStdString(), Format(GetResourceString(513), {0, 45}));
    EXPECT_EQ(f.lblCaliperSysAvg->text(), "-");
    EXPECT_EQ(f.lblCaliperHrtMin->text(), "-");
    EXPECT_EQ(f.lblCaliperSampleCount->text(), "0");
    EXPECT_FALSE(f.btStartTimeJogUp->autoRepeat());
    EXPECT_FALSE(f.BitBtn1->autoRepeat());
}

TEST_F(CaliperEditorTest, AGrooveClickMovesOnePageAndHoldingDoesNotRepeat) {
    auto dialog = Open();
    QSlider* bar = dialog->Form().tbStartTime;
    const QPoint groove = GrooveEnd(bar);  // right of the handle, which stands at 17
    // From 17 one page of 15 moves the handle to 32.
    Click(bar, groove);
    EXPECT_EQ(bar->value(), 32);
    // Held down, the slider repeats its page action: the bar stays.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 32);
    Release(bar, groove);
    EXPECT_EQ(bar->pageStep(), 15);
    Click(bar, groove);
    Release(bar, groove);
    // A fresh press after the release pages again: 32 plus 15 is 47.
    EXPECT_EQ(bar->value(), 47);
    EXPECT_EQ(dialog->Form().lblStartTimeValue->text(), "08:47 06/01/2005");
    // The start never passes the stop (62).
    Click(bar, groove);
    Release(bar, groove);
    EXPECT_EQ(bar->value(), 62);
    // The start is stored at a whole minute, with zero seconds.
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", dialog->Model().Working().StartTime), "09:02:00.000");
}

TEST_F(CaliperEditorTest, JogButtonsMoveOneMinuteWithinTheStudy) {
    auto dialog = Open();
    Ui::dlgEditCalipers& f = dialog->Form();
    f.btStartTimeJogUp->click();
    EXPECT_EQ(f.tbStartTime->value(), 18);
    f.btStartTimeJogDown->click();
    f.btStartTimeJogDown->click();
    EXPECT_EQ(f.tbStartTime->value(), 16);
    f.tbStopTime->setValue(120);
    f.BitBtn1->click();  // at the study's end
    // Already at the maximum, jogging up leaves the bar at 120; the label shows 10:00, not the
    // study's 10:00:40.
    EXPECT_EQ(f.tbStopTime->value(), 120);
    EXPECT_EQ(f.lblEndTimeValue->text(), "10:00 06/01/2005");
    f.btStopTimeJogDown->click();
    EXPECT_EQ(f.tbStopTime->value(), 119);
}

TEST_F(CaliperEditorTest, TheNameTakesNoBarOrControlCharacter) {
    auto dialog = Open();
    QLineEdit* edit = dialog->Form().edCalipersName;
    edit->clear();
    edit->insert(QStringLiteral("a|b"));
    EXPECT_EQ(edit->text(), "ab");
    QApplication::clipboard()->setText(QStringLiteral("c|\td\x7f"));
    // Paste is filtered like typing: the bar, tab and DEL are dropped, and the cursor ends after
    // the four kept characters.
    edit->paste();
    EXPECT_EQ(edit->text(), "abcd");
    EXPECT_EQ(edit->cursorPosition(), 4);
}

TEST_F(CaliperEditorTest, SaveChecksTheName) {
    auto dialog = Open();
    QLineEdit* edit = dialog->Form().edCalipersName;
    edit->setText(QStringLiteral("   "));
    dialog->Form().btSave->click();
    edit->setText(QStringLiteral("other"));
    dialog->Form().btSave->click();
    // All-blank and a case-only clash with "Other" are each refused with one box, whose caption is
    // a single space.
    EXPECT_EQ(Boxes, (std::vector<std::string>{" |Name cannot be blank.", " |Name must be unique."}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(list.ItemIndex, 1);
    TCalipersRec other;
    list.GetItem(0, other);
    EXPECT_EQ(other.Name, "Other");

    // Surrounding spaces are trimmed, and the caliper's own name does not count as a clash.
    edit->setText(QStringLiteral(" Caliper 1 "));
    dialog->Form().btSave->click();
    EXPECT_EQ(dialog->result(), 1);
    TCalipersRec saved;
    list.GetItem(1, saved);
    EXPECT_EQ(saved.Name, "Caliper 1");
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", saved.StartTime), "08:17:00.000");
}

TEST_F(CaliperEditorTest, CancelAsksFirst) {
    for (bool isNew : {true, false}) {
        Boxes.clear();
        auto dialog = Open(isNew);
        // Answer 7 leaves the editor open; only answer 6 closes it with result 2.
        Answer = 7;
        dialog->Form().btCancel->click();
        EXPECT_TRUE(dialog->isVisible());
        Answer = 6;
        dialog->Form().btCancel->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), 2);
        const std::string asked =
            GetResourceString(isNew ? 496 : 498) + "|" + GetResourceString(isNew ? 497 : 499);
        EXPECT_EQ(Boxes, (std::vector<std::string>{asked, asked})) << isNew;
    }
}

TEST_F(CaliperEditorTest, EditCaliperGivesTheModalResult) {
    const auto pressLater = [](const char* button) {
        // EditCaliper runs a modal loop, so the press is queued through a zero timer and runs
        // inside that loop, on the visible editor found among the top-level widgets.
        QTimer::singleShot(0, [button] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<TdlgEditCalipers*>(top);
                    dialog != nullptr && dialog->isVisible())
                    dialog->findChild<QPushButton*>(button)->click();
        });
    };
    pressLater("btSave");
    EXPECT_EQ(EditCaliper(list, false, provider), 1);
    Answer = 6;
    pressLater("btCancel");
    EXPECT_EQ(EditCaliper(list, true, provider), 2);
}

}  // namespace
