#include "ui/desktop/SingleInstance.h"

#include "core/files/PrivateFolder.h"
#include "core/texts/Texts.h"
#include "ui/prompts/MessageBox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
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

// The state folder's place for the sockets: in the user's home, where no other user can
// make it first, and the same for every copy of the user's whatever its environment.
QString StateSocketFolder() {
  QString home = qEnvironmentVariable("HOME");
  if (!home.startsWith(u'/')) {
    const passwd* user = ::getpwuid(::getuid());
    home = user ? QFile::decodeName(user->pw_dir) : QString();
  }
  if (!home.startsWith(u'/')) return {};
  return QDir::cleanPath(home + QStringLiteral("/.local/state/TWK"));
}

// A socket folder, open, with its path.
struct OpenFolder {
  QString path;
  int descriptor;
};

// Opens the socket folders (see SocketFolders()); `refused` names the folder that kept
// the state folder from being one (empty when it is), `onTheWay` whether that is a folder
// on its way rather than the folder itself.
std::vector<OpenFolder> OpenSocketFolders(QString* refused = nullptr, bool* onTheWay = nullptr) {
  std::vector<OpenFolder> folders;
  const QString state = StateSocketFolder();
  QByteArray refusedState = QFile::encodeName(state);
  if (!state.isEmpty()) {
    MakeMissingFoldersPrivate(QFile::encodeName(QFileInfo(state).path()));
    const int folder = OpenPrivateFolder(QFile::encodeName(state), true, &refusedState);
    if (folder >= 0) folders.push_back({state, folder});
  }
  if (refused) *refused = QFile::decodeName(refusedState);
  if (onTheWay) *onTheWay = !refusedState.isEmpty() && refusedState != QFile::encodeName(state);

  const QString runtime = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
  QByteArray refusedRuntime;
  const int folder = runtime.isEmpty() ? -1 : OpenPrivateFolder(QFile::encodeName(runtime), false, &refusedRuntime);
  if (folder < 0) return folders;
  // A runtime folder that is the state folder is one place: a copy must not find itself
  // there as another.
  struct stat runtimeInfo {};
  struct stat stateInfo {};
  if (!folders.empty() && ::fstat(folder, &runtimeInfo) == 0 && ::fstat(folders[0].descriptor, &stateInfo) == 0 &&
      runtimeInfo.st_dev == stateInfo.st_dev && runtimeInfo.st_ino == stateInfo.st_ino) {
    ::close(folder);
    return folders;
  }
  folders.push_back({runtime, folder});
  return folders;
}

void CloseFolders(const std::vector<OpenFolder>& folders) {
  for (const OpenFolder& folder : folders) ::close(folder.descriptor);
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

// The process id of the program at the other end of `socket` when it runs as this user
// (0 when its process cannot be seen from here); none when it runs as anybody else.
std::optional<pid_t> PeerOfThisUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer ||
      peer.uid != ::getuid())
    return std::nullopt;
  return peer.pid;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), fileName_(SocketFileName(name)) {
  for (const OpenFolder& folder : OpenSocketFolders(&refused_, &refusedOnTheWay_))
    places_.push_back({folder.descriptor});
}

SingleInstance::~SingleInstance() {
  stopListening();
  // A connection that ended is closed already and only waits to be deleted (disabled).
  for (QSocketNotifier* connection : findChildren<QSocketNotifier*>())
    if (connection->isEnabled()) ::close(static_cast<int>(connection->socket()));
  for (const Place& place : places_) ::close(place.folder);
}

QByteArray SingleInstance::SocketFileName(const QString& name) {
  return QFile::encodeName(name) + kSocketSuffix;
}

QStringList SingleInstance::SocketFolders() {
  const std::vector<OpenFolder> folders = OpenSocketFolders();
  QStringList paths;
  for (const OpenFolder& folder : folders) paths << folder.path;
  CloseFolders(folders);
  return paths;
}

QStringList SingleInstance::SocketPaths(const QString& name) {
  QStringList paths = SocketFolders();
  for (QString& path : paths) path += u'/' + QFile::decodeName(SocketFileName(name));
  return paths;
}

bool SingleInstance::handOverToRunningCopy() {
  for (const Place& place : places_)
    if (tellRunningCopy(place.folder, fileName_, kShowRequest)) return true;
  // Every copy takes its places in the same order, so of two that start together the one
  // that takes the first place they share goes on, and the other finds it there.
  for (Place& place : places_) {
    if (listen(place)) continue;
    // Another copy may have started listening since it was asked.
    if (tellRunningCopy(place.folder, fileName_, kShowRequest)) {
      stopListening();
      return true;
    }
    // Nobody answers: the socket was left by a copy that ended without removing it.
    ::unlinkat(place.folder, fileName_.constData(), 0);
    // A folder that takes no socket at all is no place to be found in, for any copy.
    listen(place);
  }
  return false;
}

bool SingleInstance::listening() const {
  return std::any_of(places_.begin(), places_.end(), [](const Place& place) { return place.listener >= 0; });
}

QString SingleInstance::refusedFolder() const { return refused_; }

bool SingleInstance::AskRunningCopyToQuit(const QString& name, int waitMs) {
  const std::vector<OpenFolder> folders = OpenSocketFolders();
  const QByteArray fileName = SocketFileName(name);
  // A copy listens in every folder it has: each copy is asked once, and an empty request
  // only asks whether it still answers. It ends when it gets to it.
  std::vector<pid_t> asked;
  bool answered = false;
  for (int waited = 0;; waited += kQuitPollMs) {
    answered = false;
    for (const OpenFolder& folder : folders) {
      const std::optional<pid_t> copy = tellRunningCopy(folder.descriptor, fileName, "");
      if (!copy) continue;
      answered = true;
      // A copy whose process cannot be seen from here is asked again each time.
      if (*copy != 0 && std::find(asked.begin(), asked.end(), *copy) != asked.end()) continue;
      const std::optional<pid_t> told = tellRunningCopy(folder.descriptor, fileName, kQuitRequest);
      if (told && *told != 0) asked.push_back(*told);
    }
    if (!answered || waited >= waitMs) break;
    ::usleep(kQuitPollMs * 1000);
  }
  CloseFolders(folders);
  // Without a folder no copy can be running: a copy that finds none does not start.
  return !answered;
}

std::optional<pid_t> SingleInstance::tellRunningCopy(int folder, const QByteArray& fileName, const char* request) {
  sockaddr_un address;
  if (!SocketAddress(folder, fileName, &address)) return std::nullopt;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return std::nullopt;
  // A copy that hangs must not hold this one up: connecting and sending give up in time.
  const timeval timeout{kAnswerTimeoutMs / 1000, (kAnswerTimeoutMs % 1000) * 1000};
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  const auto length = static_cast<ssize_t>(std::strlen(request));
  // Only a copy of this user's may be handed over to: a listener of anybody else's is
  // as good as none.
  std::optional<pid_t> copy;
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    copy = PeerOfThisUser(socket);
  if (copy && length > 0 && ::send(socket, request, size_t(length), MSG_NOSIGNAL) != length) copy.reset();
  ::close(socket);
  return copy;
}

bool SingleInstance::listen(Place& place) {
  if (place.listener >= 0) return true;
  sockaddr_un address;
  if (!SocketAddress(place.folder, fileName_, &address)) return false;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return false;
  // Only the user may reach the socket (its folder is the user's own as well).
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return false;
  }
  if (::fchmodat(place.folder, fileName_.constData(), S_IRUSR | S_IWUSR, 0) != 0 || ::listen(socket, 8) != 0) {
    ::close(socket);
    ::unlinkat(place.folder, fileName_.constData(), 0);
    return false;
  }
  place.listener = socket;
  place.accepting = new QSocketNotifier(socket, QSocketNotifier::Read, this);
  connect(place.accepting, &QSocketNotifier::activated, this, [this, socket] { acceptConnections(socket); });
  return true;
}

void SingleInstance::stopListening() {
  for (Place& place : places_) {
    if (place.listener < 0) continue;
    delete place.accepting;
    place.accepting = nullptr;
    ::close(place.listener);
    place.listener = -1;
    ::unlinkat(place.folder, fileName_.constData(), 0);
  }
}

void SingleInstance::acceptConnections(int listener) {
  for (;;) {
    const int socket = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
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

void ShowCannotRunAlone(QWidget* parent, const SingleInstance& instance) {
  const QString text =
      instance.refusedOnTheWay_
          ? Text(0,
                 u"Acrefield Manager cannot make sure that it runs only once, and does not start.\n\n"
                 u"The folder '%s' must be a folder of yours or of the system's that no other user can "
                 u"write in.")
          : Text(0,
                 u"Acrefield Manager cannot make sure that it runs only once, and does not start.\n\n"
                 u"The folder '%s' must be a folder of yours that other users can neither enter nor "
                 u"have made, and not a link.");
  // A copy refused for want of a socket, not of a folder, names the folder in the home.
  const QString folder = instance.refused_.isEmpty() ? StateSocketFolder() : instance.refused_;
  MessageBox(parent, FillPlaceholders(text, {QDir::toNativeSeparators(folder)}), ProductTitle(), MB_OK | MB_ICONERROR);
}

void BringWindowToFront(QWidget* window) {
  if (!window) return;
  if (window->isMinimized() || window->isHidden()) window->showNormal();
  window->raise();
  window->activateWindow();
}
