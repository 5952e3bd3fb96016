/*
 * Lets one copy of a program listen on a local socket of the user, so that copies started later
 * can ask it to show itself. A starting copy calls handOverToRunningCopy(): true means the request
 * went out to a running copy, false means this copy carries on and has tried to become the
 * listener. In the listener, each request line read ends in showRequested.
 */
#include "ui/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include <unistd.h>

namespace {
constexpr char kShowRequest[] = "show\n";
constexpr int kAnswerTimeoutMs = 1000;
}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), path_(SocketPath(name)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

QString SingleInstance::SocketPath(const QString& name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // The temporary folder is shared by all users, so the user id keeps their sockets apart.
  if (folder.isEmpty()) return QDir::tempPath() + QStringLiteral("/%1-%2.instance").arg(name).arg(::getuid());
  return folder + u'/' + name + QStringLiteral(".instance");
}

bool SingleInstance::handOverToRunningCopy() {
  if (tellRunningCopy()) return true;
  if (listen()) return false;
  // Another copy may have started listening between the two steps.
  if (tellRunningCopy()) return true;
  // Nobody answers: the socket was left by a copy that ended without removing it.
  QLocalServer::removeServer(path_);
  listen();
  return false;
}

bool SingleInstance::listening() const { return server_ && server_->isListening(); }

bool SingleInstance::tellRunningCopy() {
  QLocalSocket socket;
  socket.connectToServer(path_);
  if (!socket.waitForConnected(kAnswerTimeoutMs)) return false;
  socket.write(kShowRequest);
  // True means the bytes left this process, not that the other copy has acted on them.
  const bool sent = socket.waitForBytesWritten(kAnswerTimeoutMs);
  socket.disconnectFromServer();
  return sent;
}

bool SingleInstance::listen() {
  if (!server_) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
  }
  return server_->listen(path_);
}

void SingleInstance::onNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Only the one request is understood; anything else is dropped.
    auto readRequests = [this, socket] {
      while (socket->canReadLine()) {
        if (socket->readLine(64) == kShowRequest) Q_EMIT showRequested();
      }
      // A short unfinished line waits for the next readyRead; more than 64 bytes without a line
      // end closes the connection.
      if (socket->bytesAvailable() > 64) socket->abort();
    };
    connect(socket, &QLocalSocket::readyRead, this, readRequests);
    // Bytes that arrived before the connection above was made would raise no further signal, so
    // they are read now.
    readRequests();
  }
}

void BringWindowToFront(QWidget* window) {
  if (!window) return;
  if (window->isMinimized() || window->isHidden()) window->showNormal();
  window->raise();
  window->activateWindow();
}
