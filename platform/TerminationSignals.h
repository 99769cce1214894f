#pragma once
// SIGTERM and SIGINT as a Qt signal: the handler only writes the signal number into a pipe, whose reading
// end a socket notifier watches, so everything the program does about it runs in the event loop.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace quelvin {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;  // the previous handlers come back

    // Installs the handlers; false when the pipe cannot be made (the signals then act as before).
    bool Install();

    // Whether a termination signal has been taken from the pipe in this run. What runs after the handling
    // (a login's next prompt, shown from a loop that the handling could not reach) checks it so as not to
    // wait for the user.
    static bool Received();

signals:
    void terminationRequested(int signalNumber);

private:
    void Read();
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

}  // namespace quelvin
