#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace quelvin {

namespace {

constexpr char kRaise[] = "raise";

QString RuntimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder;
}

}  // namespace

SingleInstance::SingleInstance(const QString& programName, QObject* parent) : QObject(parent) {
    const QString folder = RuntimeFolder();
    const QString name = InstanceName(programName);
    lockPath_ = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
    serverPath_ = folder + QLatin1Char('/') + name;
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();  // removes the socket file
    if (lock_) lock_->unlock();
}

QString SingleInstance::InstanceName(const QString& programName) {
    return programName.toUpper() + QLatin1Char('-') + QString::number(::getuid());
}

SingleInstance::Role SingleInstance::Claim(int waitMs) {
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // Never stale by age: only a holder that no longer runs gives its lock up.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) {
            lock_.reset();
            SendRaise(waitMs);
            return Role::Second;
        }
        lock_.reset();  // the guard is unavailable: run without it
        return Role::First;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A killed first instance leaves its socket file behind; the lock says it is ours now.
    QLocalServer::removeServer(serverPath_);
    if (server_->listen(serverPath_))
        connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::Accept);
    return Role::First;
}

bool SingleInstance::SendRaise(int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(serverPath_);
        if (socket.waitForConnected(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(kRaise, static_cast<qint64>(sizeof kRaise - 1));
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);  // the first instance holds the lock but does not listen yet
    }
}

void SingleInstance::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray said = socket->readAll();
            if (said.startsWith(kRaise)) emit raiseRequested();
        });
    }
}

}  // namespace quelvin
