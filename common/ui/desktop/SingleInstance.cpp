#include "ui/desktop/SingleInstance.h"

#include "core/texts/Texts.h"
#include "ui/prompts/MessageBox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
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

constexpr char kSocketSuffix[] = ".instance";

// A folder's owner and mode that no other user can use to put something in it: this
// user's or root's, and open to writing by others only when others may not remove or
// rename what is not theirs (sticky, like the temporary folder).
bool OthersCannotReplaceEntries(const struct stat& folder) {
  return (folder.st_uid == ::getuid() || folder.st_uid == 0) &&
         ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (folder.st_mode & S_ISVTX) != 0);
}

// Opens the folder `path` (made when `create` and missing) when it is a folder of this user
// that nobody else may enter and that no other user could have made first or can swap:
// no link, and every folder on the way (where links lead to) is safe as above. -1 otherwise.
int OpenPrivateFolder(const QByteArray& path, bool create) {
  const qsizetype slash = path.lastIndexOf('/');
  if (!path.startsWith('/') || slash == path.size() - 1) return -1;
  char* parent = ::realpath(slash == 0 ? "/" : path.left(slash).constData(), nullptr);
  if (!parent) return -1;
  const QList<QByteArray> steps = QByteArray(parent).split('/') << path.mid(slash + 1);
  std::free(parent);
  int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (qsizetype i = 0; folder >= 0 && i < steps.size(); ++i) {
    struct stat info {};
    if (::fstat(folder, &info) != 0 || !OthersCannotReplaceEntries(info)) {
      ::close(folder);
      return -1;
    }
    if (steps[i].isEmpty()) continue;
    const bool last = i == steps.size() - 1;
    if (last && create) ::mkdirat(folder, steps[i].constData(), S_IRWXU);
    const int next = ::openat(folder, steps[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    folder = next;
  }
  struct stat info {};
  if (folder >= 0 &&
      (::fstat(folder, &info) != 0 || info.st_uid != ::getuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)) {
    ::close(folder);
    return -1;
  }
  return folder;
}

// Makes the missing folders of `path` open to this user only: under a umask that leaves
// new folders writable by the group they would not pass the check above.
void MakeMissingFoldersPrivate(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  for (qsizetype end = bytes.indexOf('/', 1);; end = bytes.indexOf('/', end + 1)) {
    ::mkdir((end < 0 ? bytes : bytes.left(end)).constData(), S_IRWXU);
    if (end < 0) break;
  }
}

// The folder for the sockets when there is no runtime folder to be had: one in the
// user's state folder, in the user's home, where no other user can make it first.
QString StateSocketFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (!state.startsWith(u'/')) {
    QString home = qEnvironmentVariable("HOME");
    if (!home.startsWith(u'/')) {
      const passwd* user = ::getpwuid(::getuid());
      home = user ? QFile::decodeName(user->pw_dir) : QString();
    }
    if (!home.startsWith(u'/')) return {};
    state = home + QStringLiteral("/.local/state");
  }
  MakeMissingFoldersPrivate(QDir::cleanPath(state));
  return QDir::cleanPath(state) + QStringLiteral("/TWK");
}

// Opens the socket folder (see SocketFolder()) and names it in `path`; -1 when there is none.
int OpenSocketFolder(QString* path) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const int folder = runtime.isEmpty() ? -1 : OpenPrivateFolder(QFile::encodeName(QDir::cleanPath(runtime)), false);
  if (folder >= 0) {
    *path = QDir::cleanPath(runtime);
    return folder;
  }
  *path = StateSocketFolder();
  return path->isEmpty() ? -1 : OpenPrivateFolder(QFile::encodeName(*path), true);
}

// The address of the socket `fileName` in the open `folder`: named through the folder's
// descriptor, so that a deep folder still fits in an address, and it is the very folder
// that was checked.
bool SocketAddress(int folder, const QByteArray& fileName, sockaddr_un* address) {
  const QByteArray name = "/proc/self/fd/" + QByteArray::number(folder) + '/' + fileName;
  *address = sockaddr_un{};
  if (folder < 0 || fileName.isEmpty() || static_cast<size_t>(name.size()) >= sizeof address->sun_path) return false;
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, name.constData(), name.size());
  return true;
}

// Whether the program at the other end of `socket` runs as this user.
bool PeerIsThisUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), fileName_(SocketFileName(name)) {
  QString path;
  folder_ = OpenSocketFolder(&path);
}

SingleInstance::~SingleInstance() {
  // A connection that ended is closed already and only waits to be deleted (disabled).
  for (QSocketNotifier* connection : findChildren<QSocketNotifier*>())
    if (connection != accepting_ && connection->isEnabled()) ::close(static_cast<int>(connection->socket()));
  if (listener_ >= 0) {
    ::close(listener_);
    ::unlinkat(folder_, fileName_.constData(), 0);
  }
  if (folder_ >= 0) ::close(folder_);
}

QByteArray SingleInstance::SocketFileName(const QString& name) {
  return QFile::encodeName(name) + kSocketSuffix;
}

QString SingleInstance::SocketFolder() {
  QString path;
  const int folder = OpenSocketFolder(&path);
  if (folder < 0) return {};
  ::close(folder);
  return path;
}

QString SingleInstance::SocketPath(const QString& name) {
  const QString folder = SocketFolder();
  if (folder.isEmpty()) return {};
  return folder + u'/' + QFile::decodeName(SocketFileName(name));
}

bool SingleInstance::handOverToRunningCopy() {
  if (folder_ < 0) return false;
  if (tellRunningCopy(folder_, fileName_, kShowRequest)) return true;
  if (listen()) return false;
  // Another copy may have started listening between the two steps.
  if (tellRunningCopy(folder_, fileName_, kShowRequest)) return true;
  // Nobody answers: the socket was left by a copy that ended without removing it.
  ::unlinkat(folder_, fileName_.constData(), 0);
  listen();
  return false;
}

bool SingleInstance::listening() const { return listener_ >= 0; }

bool SingleInstance::AskRunningCopyToQuit(const QString& name, int waitMs) {
  QString path;
  const int folder = OpenSocketFolder(&path);
  // Without the folder no copy can be running: a copy that finds none does not start.
  if (folder < 0) return true;
  const QByteArray fileName = SocketFileName(name);
  bool ended = !tellRunningCopy(folder, fileName, kQuitRequest);
  // It ends when it gets to it; an empty request only asks whether it still answers.
  for (int waited = 0; !ended && waited < waitMs; waited += kQuitPollMs) {
    ::usleep(kQuitPollMs * 1000);
    ended = !tellRunningCopy(folder, fileName, "");
  }
  ::close(folder);
  return ended;
}

bool SingleInstance::tellRunningCopy(int folder, const QByteArray& fileName, const char* request) {
  sockaddr_un address;
  if (!SocketAddress(folder, fileName, &address)) return false;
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
  if (!SocketAddress(folder_, fileName_, &address)) return false;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return false;
  // Only the user may reach the socket (its folder is the user's own as well).
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return false;
  }
  if (::fchmodat(folder_, fileName_.constData(), S_IRUSR | S_IWUSR, 0) != 0 || ::listen(socket, 8) != 0) {
    ::close(socket);
    ::unlinkat(folder_, fileName_.constData(), 0);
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

void ShowCannotRunAlone(QWidget* parent) {
  QString text = Text(0, u"Acrefield Manager cannot make sure that it runs only once, and does not start.\n\n"
                         u"The folder '%s' must be a folder of yours that other users can neither enter nor "
                         u"have made, and not a link.");
  text.replace(QStringLiteral("%s"), QDir::toNativeSeparators(StateSocketFolder()));
  MessageBox(parent, text, ProductTitle(), MB_OK | MB_ICONERROR);
}

void BringWindowToFront(QWidget* window) {
  if (!window) return;
  if (window->isMinimized() || window->isHidden()) window->showNormal();
  window->raise();
  window->activateWindow();
}
