#pragma once
// TdlgSelectTest: the comparison test picker. Lists the tests of a study file that do not begin at a given
// time (number, begin and end date) and switches the study object to the one chosen.

#include "core/text/DateTime.h"
#include "ui/models/TestListModel.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class dlgSelectTest;
}

namespace quelvin {

class TQuelvinProFile;

// The rows for the tests of `study` whose begin date is not `leaveOut`. The study is switched from test to
// test to read them and is back on its own test afterwards, also when a read raises.
std::vector<SelectTestRow> ComparisonTestRows(TQuelvinProFile& study, TDateTime leaveOut);

class TdlgSelectTest : public QDialog {
    Q_OBJECT
public:
    // Localises the form (when a language library is loaded) and lists the rows, the first one selected.
    TdlgSelectTest(TQuelvinProFile& study, const std::vector<SelectTestRow>& rows, QWidget* parent = nullptr);
    ~TdlgSelectTest() override;

    Ui::dlgSelectTest& Form() const { return *ui_; }

    void btOkayClick();
    void btCancelClick();
    void btHelpClick();

public slots:
    void reject() override;  // Escape and the window's close button: 2

private:
    std::unique_ptr<Ui::dlgSelectTest> ui_;
    TQuelvinProFile& study_;
};

// 1 when a test was chosen (the study object is then on it), 2 on Cancel or Escape, 7 without showing
// anything when the study has no test that begins at another time than `leaveOut`.
int SelectComparisonTest(TQuelvinProFile& study, TDateTime leaveOut, QWidget* parent = nullptr);

}  // namespace quelvin
