/*
 * Shows a frameless picture window, centred on the primary screen, behind the start-up login and
 * hides it once the login returns. Localize takes texts and the picture from the resource library
 * and fits the form to that picture. showEvent centres the form each time the program shows it, so
 * the login prompt can be placed relative to it.
 */
#include "ui/login/LoginSplash.h"

#include "ui_LoginSplash.h"

#include "core/runtime/ResourceDLL.h"
#include "platform/Localizer.h"
#include "ui/MainWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace quelvin {

TfrmLoginSplashScreen::TfrmLoginSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::frmLoginSplashScreen>()) {
    ui_->setupUi(this);
}

TfrmLoginSplashScreen::~TfrmLoginSplashScreen() = default;

void TfrmLoginSplashScreen::Localize(TResourceDLL& library) {
    LocalizeForm(library, this);
    LoadFormGlyphs(library, this);
    const QPixmap picture = ui_->imgSplash->pixmap();
    if (picture.isNull()) return;
    // The size is in logical pixels: an 800x600 pixmap with device pixel ratio 2 gives a 400x300
    // form.
    const QSize size = picture.deviceIndependentSize().toSize();
    ui_->imgSplash->setGeometry(QRect(QPoint(0, 0), size));
    setFixedSize(size);
}

QLabel* TfrmLoginSplashScreen::Picture() const {
    return ui_->imgSplash;
}

// Centred on the primary screen, as the login prompt centres itself, so the prompt's offsets are measured
// from the same place.
void TfrmLoginSplashScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the program's own show recentres the form; a show coming from the window system leaves
    // it where it is.
    if (event->spontaneous()) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect desktop = screen->geometry();
    move(desktop.left() + (desktop.width() - width()) / 2, desktop.top() + (desktop.height() - height()) / 2);
}

LoginLevel ShowLoginSplash(LoginView& login) {
    // On the stack, so it is destroyed when the login is over; without a resource library it keeps
    // its designed texts and size.
    TfrmLoginSplashScreen splash;
    if (ResourceObject != nullptr) splash.Localize(*ResourceObject);
    splash.show();
    // The login's modal loop runs while the splash stays visible.
    const LoginLevel level = login.Login(kSplashPromptVerticalOffset, kSplashPromptHorizontalOffset);
    splash.hide();
    return level;
}

}  // namespace quelvin
