#pragma once
// The profile list of the chooser: the settings file's profiles in an in-place editable list with New,
// Delete and Edit. Selecting an item makes its profile current at once; an edited name follows the shared
// name rule and becomes the current profile. The rules are ProfileChooserModel's.

#include "ui/profiles/ProfileChooserModel.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QListWidget;

namespace Ui {
class FrameSelectConfig;
}

namespace quelvin {

class TConfigFile;

class TFrameSelectConfig : public QWidget {
    Q_OBJECT
public:
    explicit TFrameSelectConfig(QWidget* parent = nullptr);
    ~TFrameSelectConfig() override;

    // Set before LoadNames: the name of a profile left blank, what runs after each end of editing, and
    // what the Edit button (and a double click) opens.
    void SetBlankName(const std::string& name) { blankName_ = name; }
    void SetFirstRunSetup(std::function<void()> setup) { firstRunSetup_ = std::move(setup); }
    void SetEditSettings(std::function<void()> edit) { editSettings_ = std::move(edit); }

    // Lists the profiles of `config` and makes the current one current again, its item selected.
    void LoadNames(TConfigFile& config);

    void btNewConfigClick();
    // Deletes the selected item's profile (the host has asked first); nothing without a selection.
    void DeleteSelected();
    void btEditConfigClick();
    void lbConfigNamesSelChange(int row);
    // The end of the in-place edit of item `row`: `text` becomes the name the item takes.
    void lbConfigNamesEditDone(int row, QString& text);
    // Ends an in-place edit still open as Enter would.
    void FinishEditing();

    QListWidget* lbConfigNames() const;
    const ProfileChooserModel* Model() const { return model_.get(); }

private:
    friend class ProfileNameDelegate;
    void Fill(int selected);
    void Select(int row);
    void EditorOpened(int row) { editingRow_ = row; }
    void EditAbandoned();

    std::unique_ptr<Ui::FrameSelectConfig> ui_;
    std::unique_ptr<ProfileChooserModel> model_;
    std::string blankName_;
    std::function<void()> firstRunSetup_;
    std::function<void()> editSettings_;
    int editingRow_ = -1;
};

}  // namespace quelvin
