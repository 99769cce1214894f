#pragma once
// One running program per user: a lock file and a local server in the user's runtime folder, both named
// after the program's file name in upper case and the user id ("QUELVINPRO-1000"). The first instance holds
// the lock and listens; a later one sends "raise" to it and ends. The lock of a killed instance is taken
// over (the lock file names a process that no longer runs).

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace quelvin {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,   // this process runs the program
        Second,  // another instance runs: "raise" was sent (or it did not answer in time); end now
    };

    // `programName`: the program's file name without folder (upper-cased here). The runtime folder is
    // XDG_RUNTIME_DIR, else Qt's fallback for it.
    explicit SingleInstance(const QString& programName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "QUELVINPRO-<uid>".
    static QString InstanceName(const QString& programName);

    // Takes the lock and starts listening (First), or tells the running instance to raise its window
    // (Second). A first instance still starting (locked, not yet listening) is waited for, at most
    // `waitMs` milliseconds. When the lock cannot be taken for any reason other than another instance
    // (an unwritable runtime folder), the program runs unguarded as First.
    Role Claim(int waitMs = 5000);

    QString LockPath() const { return lockPath_; }
    QString ServerPath() const { return serverPath_; }

signals:
    // A later instance asked this one to come to the front.
    void raiseRequested();

private:
    void Accept();
    bool SendRaise(int waitMs);

    QString lockPath_;
    QString serverPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace quelvin
