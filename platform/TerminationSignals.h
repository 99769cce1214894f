#pragma once
// SIGTERM and SIGINT as a Qt signal: the handler only notes the signal and writes its number into a pipe,
// whose reading end a socket notifier watches, so everything the program does about it runs in the event
// loop. The handler can be in place before anything of Qt exists (CatchEarly), so that a signal in the
// first moments of a run is kept for the loop instead of killing the program.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace quelvin {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;  // the previous handlers come back

    // Makes the pipe and installs the handlers, and lets the two signals through should the caller have
    // blocked them (one that waited is handled now). Needs no Qt; the program's first act. Later calls do
    // nothing; false when the pipe cannot be made (the signals then act as before).
    static bool CatchEarly();

    // Installs the handlers (CatchEarly when it has not run) and watches the pipe; a signal that arrived
    // before is read once the event loop runs. False when the pipe cannot be made.
    bool Install();

    // Whether a termination signal has been taken from the pipe in this run. What runs after the handling
    // (a login's next prompt, shown from a loop that the handling could not reach) checks it so as not to
    // wait for the user.
    static bool Received();

    // Whether a termination signal has arrived at all, read from the pipe or not yet: start-up steps that run
    // before the event loop check it and go no further.
    static bool Caught();

signals:
    void terminationRequested(int signalNumber);

private:
    void Read();
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

}  // namespace quelvin
