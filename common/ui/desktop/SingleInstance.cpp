#include "ui/desktop/SingleInstance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kQuitRequest[] = "quit\n";
constexpr int kQuitPollMs = 100;
constexpr int kAnswerTimeoutMs = 1000;
// A connection that sends more than this without a line end is not a copy of ours.
constexpr qsizetype kLongestRequest = 64;
// Where a connection's unread request text is kept, on its notifier.
constexpr char kPendingProperty[] = "pendingRequest";

// The socket address of `path`; false when the path does not fit in one.
bool SocketAddress(const QString& path, sockaddr_un* address) {
  const QByteArray name = QFile::encodeName(path);
  *address = sockaddr_un{};
  if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof address->sun_path) return false;
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, name.constData(), name.size());
  return true;
}

// A folder (not a link to one) of this user that nobody else may enter.
bool IsOwnPrivateFolder(const QByteArray& path) {
  struct stat info {};
  return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Whether the program at the other end of `socket` runs as this user.
bool PeerIsThisUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), path_(SocketPath(name)) {}

SingleInstance::~SingleInstance() {
  // A connection that ended is closed already and only waits to be deleted (disabled).
  for (QSocketNotifier* connection : findChildren<QSocketNotifier*>())
    if (connection != accepting_ && connection->isEnabled()) ::close(static_cast<int>(connection->socket()));
  if (listener_ >= 0) {
    ::close(listener_);
    ::unlink(QFile::encodeName(path_).constData());
  }
}

QString SingleInstance::SocketFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.startsWith('/') && IsOwnPrivateFolder(runtime)) return QFile::decodeName(runtime);
  const QString folder = QDir::tempPath() + QStringLiteral("/acrefield-%1").arg(::getuid());
  const QByteArray name = QFile::encodeName(folder);
  // Made by this user if nobody made it first; whoever made it, it must be the user's own.
  if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) return {};
  return IsOwnPrivateFolder(name) ? folder : QString();
}

QString SingleInstance::SocketPath(const QString& name) {
  const QString folder = SocketFolder();
  if (folder.isEmpty()) return {};
  return folder + u'/' + name + QStringLiteral(".instance");
}

bool SingleInstance::handOverToRunningCopy() {
  if (path_.isEmpty()) return false;
  if (tellRunningCopy(path_, kShowRequest)) return true;
  if (listen()) return false;
  // Another copy may have started listening between the two steps.
  if (tellRunningCopy(path_, kShowRequest)) return true;
  // Nobody answers: the socket was left by a copy that ended without removing it.
  ::unlink(QFile::encodeName(path_).constData());
  listen();
  return false;
}

bool SingleInstance::listening() const { return listener_ >= 0; }

bool SingleInstance::AskRunningCopyToQuit(const QString& name, int waitMs) {
  const QString path = SocketPath(name);
  if (!tellRunningCopy(path, kQuitRequest)) return true;
  // It ends when it gets to it; an empty request only asks whether it still answers.
  for (int waited = 0; waited < waitMs; waited += kQuitPollMs) {
    ::usleep(kQuitPollMs * 1000);
    if (!tellRunningCopy(path, "")) return true;
  }
  return false;
}

bool SingleInstance::tellRunningCopy(const QString& path, const char* request) {
  sockaddr_un address;
  if (!SocketAddress(path, &address)) return false;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  // A copy that hangs must not hold this one up: connecting and sending give up in time.
  const timeval timeout{kAnswerTimeoutMs / 1000, (kAnswerTimeoutMs % 1000) * 1000};
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  const auto length = static_cast<ssize_t>(std::strlen(request));
  // Only a copy of this user's may be handed over to: a listener of anybody else's is
  // as good as none.
  const bool sent = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    PeerIsThisUser(socket) &&
                    (length == 0 || ::send(socket, request, size_t(length), MSG_NOSIGNAL) == length);
  ::close(socket);
  return sent;
}

bool SingleInstance::listen() {
  if (listener_ >= 0) return true;
  sockaddr_un address;
  if (!SocketAddress(path_, &address)) return false;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return false;
  // Only the user may reach the socket (its folder is the user's own as well).
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return false;
  }
  if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(socket, 8) != 0) {
    ::close(socket);
    ::unlink(address.sun_path);
    return false;
  }
  listener_ = socket;
  accepting_ = new QSocketNotifier(socket, QSocketNotifier::Read, this);
  connect(accepting_, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
  return true;
}

void SingleInstance::acceptConnections() {
  for (;;) {
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0) return;
    auto* connection = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(connection, &QSocketNotifier::activated, this, [this, connection] { readRequests(connection); });
    readRequests(connection);
  }
}

void SingleInstance::readRequests(QSocketNotifier* connection) {
  const int socket = static_cast<int>(connection->socket());
  char chunk[kLongestRequest];
  const ssize_t got = ::read(socket, chunk, sizeof chunk);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (got > 0) {
    // Only the two requests are understood; anything else is dropped.
    QByteArray pending = connection->property(kPendingProperty).toByteArray() + QByteArray(chunk, got);
    for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
      const QByteArray line = pending.left(end + 1);
      if (line == kShowRequest) Q_EMIT showRequested();
      if (line == kQuitRequest) Q_EMIT quitRequested();
    }
    if (pending.size() <= kLongestRequest) {
      connection->setProperty(kPendingProperty, pending);
      return;
    }
  }
  // The other copy hung up, the connection failed, or it sent no request of ours.
  connection->setEnabled(false);
  ::close(socket);
  connection->deleteLater();
}

void BringWindowToFront(QWidget* window) {
  if (!window) return;
  if (window->isMinimized() || window->isHidden()) window->showNormal();
  window->raise();
  window->activateWindow();
}
