#include "ui/settings/FrameInternetOptions.h"

namespace Ui {
class FrameInternetOptions {};
}  // namespace Ui

namespace quelvin {

TFrameInternetOptions::TFrameInternetOptions(QWidget* parent) : QWidget(parent) {}
TFrameInternetOptions::~TFrameInternetOptions() = default;

}  // namespace quelvin
namespace quelvin {
void TFrameInternetOptions::LoadSettings(TConfigFile&) {}
bool TFrameInternetOptions::Validate(QString&) const {
    return true;
}
void TFrameInternetOptions::SaveSettings(TConfigFile&) {}
}  // namespace quelvin
