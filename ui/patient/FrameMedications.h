#pragma once
// The medications frame of the physician page: three fields (medicine, dosage, frequency), each backed by a
// dictionary of earlier entries. Typing searches the field's dictionary and offers the matches in a list
// under the field; Add composes one medication line, hands it to the host and adds the new words to the
// dictionaries, which reach their files when the host goes (FormDestroy).

#include "core/fs/ProgramFolder.h"
#include "ui/patient/MedicationDictionary.h"

#include <QListWidget>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLineEdit;
class QKeyEvent;
class QMenu;
class QPushButton;

namespace Ui {
class frmMedications;
}

namespace quelvin {

class TfrmMedications : public QWidget {
    Q_OBJECT
public:
    // The host's receiver of composed lines; the frame sends mode 0 (a new medication line).
    using TAddMedicationEvent = std::function<void(TfrmMedications& sender, const QString& text, int mode)>;
    enum class Field { Meds, Dosage, Freq };

    explicit TfrmMedications(QWidget* parent = nullptr);
    ~TfrmMedications() override;

    // Loads the dictionaries of the program folder that exist and makes the search list, a child of `host`
    // (the host dialog) so that it can lie over the page below the frame. Call once, after the frame is
    // placed.
    void FormCreate(QWidget* host, const std::string& programFolder = GetExeDir());
    // Writes each loaded dictionary back to its own file; a failure is logged and the next one still written.
    void FormDestroy();

    // An empty (trimmed) name loads nothing; a file that cannot be read leaves the dictionary as it was.
    // True when the dictionary was loaded.
    bool LoadMedsDictionary(const std::string& fileName);
    bool LoadDosageDictionary(const std::string& fileName);
    bool LoadFreqDictionary(const std::string& fileName);

    // The medicine field becomes current; all three fields are emptied.
    void Clear();
    // Shows (when it has items) or hides the search list, nothing selected.
    void CloseSearch(bool show);
    // Hides the search list and gives the focus to the current field.
    void CloseSearchAndFocus();
    // Fills the search list with the current dictionary's entries matching the field text + "*".
    void Search();
    // Searches again and shows the list (when `show` and it has items) with item `selectIndex` selected (-1
    // none); a selected item takes the focus one event-loop turn later.
    void ShowSearchList(bool show, int selectIndex);
    // Composes the line, calls OnAddMedication with mode 0, adds new words, empties the fields. The frame
    // wires btAdd to it; the host does not connect btAdd again.
    void btAddClick();

    TAddMedicationEvent OnAddMedication;

    // The parts the host and the tests reach.
    QLineEdit* comboMeds() const;
    QLineEdit* comboDosage() const;
    QLineEdit* comboFreq() const;
    QPushButton* btAdd() const;
    QListWidget* SearchList() const { return searchList_; }
    QMenu* menuPopup() const { return menuPopup_; }
    QAction* miDelete() const { return miDelete_; }
    QLineEdit* CurrentField() const;
    // True for the three fields and the search list: the host's Tab closes the list first.
    bool IsFrameFocus(const QWidget* widget) const;

    const TMedicationDictionary& Dictionary(Field field) const;
    TMedicationDictionary& Dictionary(Field field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* FieldEdit(Field field) const;
    bool LoadDictionary(Field field, const std::string& fileName);
    void MakeCurrent(Field field);
    void PlaceSearchList();
    void AcceptSelection();
    void EscapeFromList();
    void DeleteSelected();
    bool FieldKeyPress(Field field, QKeyEvent* key);
    bool ListKeyPress(QKeyEvent* key);

    std::unique_ptr<Ui::frmMedications> ui_;
    std::array<TMedicationDictionary, 3> dictionaries_;
    Field current_ = Field::Meds;
    QListWidget* searchList_ = nullptr;  // owned by the host; cleared when it goes
    QMenu* menuPopup_ = nullptr;
    QAction* miDelete_ = nullptr;
    bool destroyed_ = false;
};

}  // namespace quelvin
