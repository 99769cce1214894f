#pragma once
// The comments page: the predefined reading comments of a profile in an in-place editable list with New,
// Edit and Delete. Edited names follow the shared name rule (trimmed, blank gets the blank-comment name,
// a name another item has gets the first free number).

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>

class QListWidget;

namespace Ui {
class FrameEditComments;
}

namespace quelvin {

class TConfigFile;

class TFrameEditComments : public QWidget {
    Q_OBJECT
public:
    explicit TFrameEditComments(QWidget* parent = nullptr);
    ~TFrameEditComments() override;

    // The list "Comments" of the profile (empty name: the current one) replaces the items when it holds at
    // least one line; otherwise, or when it cannot be read, the items stay as the language library gave them.
    void LoadComments(TConfigFile& config, const std::string& profileName);
    // Writes the items as the profile's list "Comments"; raises when the file cannot be written.
    void SaveComments(TConfigFile& config, const std::string& profileName);

    // The name a comment left blank takes (the host sets it; text 207 in the settings dialog).
    void SetBlankCommentName(const QString& name) { blankCommentName_ = name; }
    const QString& BlankCommentName() const { return blankCommentName_; }
    // Whether a double click edits an item; off in the settings dialog.
    void SetEditOnDoubleClick(bool edit) { editOnDoubleClick_ = edit; }

    void btNewCommentClick();
    void btEditCommentClick();
    void btDeleteCommentClick();
    void lbCommentsDblClick();
    // The end of an in-place edit of item `index`: applies the name rule to `text`.
    void lbCommentsEditDone(int index, QString& text);

    QStringList Comments() const;
    QListWidget* lbComments() const;

private:
    void AddItem(const QString& text);
    void StartEdit(int index);

    std::unique_ptr<Ui::FrameEditComments> ui_;
    QString blankCommentName_;
    int editIndex_ = -1;
    bool editOnDoubleClick_ = false;
};

}  // namespace quelvin
