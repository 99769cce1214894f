#pragma once
// The splash behind the start-up login (form "frmLoginSplashScreen"): a frameless window holding one
// picture, imgSplash, sized to that picture and centred on the desktop. ShowLoginSplash shows it and runs
// the login with the prompt 35 pixels below its usual place, over the splash.

#include "clinic/users/PasswordFile.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace Ui {
class frmLoginSplashScreen;
}

namespace quelvin {

class TResourceDLL;
class LoginView;

// Where the start-up login's prompt sits, from its centred place.
inline constexpr int kSplashPromptVerticalOffset = 35;
inline constexpr int kSplashPromptHorizontalOffset = 0;

class TfrmLoginSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLoginSplashScreen(QWidget* parent = nullptr);
    ~TfrmLoginSplashScreen() override;

    // Caption and picture from the library; the form then takes the picture's size (without a picture it
    // keeps its designed size).
    void Localize(TResourceDLL& library);
    QLabel* Picture() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::frmLoginSplashScreen> ui_;
};

// The start-up login behind the splash: the view's Login result (None: failed or cancelled).
LoginLevel ShowLoginSplash(LoginView& login);

}  // namespace quelvin
