#include "ui/settings/FrameEditComments.h"

namespace Ui {
class FrameEditComments {};
}  // namespace Ui

namespace quelvin {

TFrameEditComments::TFrameEditComments(QWidget* parent) : QWidget(parent) {}
TFrameEditComments::~TFrameEditComments() = default;

}  // namespace quelvin
namespace quelvin {
void TFrameEditComments::LoadComments(TConfigFile&, const std::string&) {}
void TFrameEditComments::SaveComments(TConfigFile&, const std::string&) {}
void TFrameEditComments::btNewCommentClick() {}
void TFrameEditComments::btEditCommentClick() {}
void TFrameEditComments::btDeleteCommentClick() {}
void TFrameEditComments::lbCommentsDblClick() {}
void TFrameEditComments::lbCommentsEditDone(int, QString&) {}
QStringList TFrameEditComments::Comments() const {
    return {};
}
}  // namespace quelvin
