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

signals:
    void terminationRequested(int signalNumber);

private:
    void Read();
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

}  // namespace quelvin
