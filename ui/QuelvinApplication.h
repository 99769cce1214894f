#pragma once
// The program's application object. Every exception that reaches the event loop is caught in notify() and
// handed to the exception handler (the main window's box), and the program goes on. The constructor puts
// LC_NUMERIC back to "C", which QApplication set from the desktop: C float conversions (and the libraries
// that use them) must write "." whatever the user's locale.

#include <QApplication>

#include <exception>
#include <functional>

namespace quelvin {

class TQuelvinApplication : public QApplication {
    Q_OBJECT
public:
    TQuelvinApplication(int& argc, char** argv);
    ~TQuelvinApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an exception's message; none installed: the warning box with the message.
    using ExceptionHandler = std::function<void(const std::exception&)>;
    void SetExceptionHandler(ExceptionHandler handler) { handler_ = std::move(handler); }

    // What notify() does with a caught exception; public so that tests can call it directly.
    void HandleException(const std::exception& error);

private:
    ExceptionHandler handler_;
    bool handling_ = false;
};

}  // namespace quelvin
