#pragma once
// TdlgSetComment: the diary-comment dialog. One editable drop-down with the predefined comments to pick from;
// the text typed or picked becomes the reading's comment as it stands.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class dlgSetComment;
}

namespace quelvin {

class TdlgSetComment : public QDialog {
    Q_OBJECT
public:
    // Localises the form (when a language library is loaded); the drop-down lists `choices` and shows
    // `comment`, and has the focus.
    TdlgSetComment(const std::string& comment, const std::vector<std::string>& choices,
                   QWidget* parent = nullptr);
    ~TdlgSetComment() override;

    Ui::dlgSetComment& Form() const { return *ui_; }
    // The drop-down's text as typed or picked, untrimmed (code-page bytes).
    std::string Comment() const;

    void btHelpClick();

public slots:
    void reject() override;  // Escape and the window's close button: 2

private:
    std::unique_ptr<Ui::dlgSetComment> ui_;
};

// The modal result: on 1 (OK) `comment` is the drop-down's text; on 2 (Cancel, Escape) it is unchanged.
int EditDiaryComment(std::string& comment, const std::vector<std::string>& choices,
                     QWidget* parent = nullptr);

}  // namespace quelvin
