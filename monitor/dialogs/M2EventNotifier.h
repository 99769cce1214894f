#pragma once
// Delivers the link library's idle notifications (a USB cable arriving or leaving) while no export runs:
// a socket notifier on the library's event descriptor calls ProcessEvents, which hands them to the
// notification router on this thread.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace quelvin {

class TM2EventNotifier : public QObject {
    Q_OBJECT

public:
    explicit TM2EventNotifier(QObject* parent = nullptr);
    ~TM2EventNotifier() override;

    // Watches the library's event descriptor; false when the library gives none.
    bool Start();
    void Stop();
    bool IsActive() const { return notifier_ != nullptr; }

private:
    void Deliver();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quelvin
