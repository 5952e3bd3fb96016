// One running copy of a program per user: the first copy listens on a local socket in a
// folder of the user's own; a later copy finds it there, asks it to show itself and ends,
// but only when the listener runs as the same user. A copy that finds no such folder
// cannot tell whether another runs: the programs then say so and do not start, so that
// every running copy can be reached. An installer asks the running copy
// to end the same way. The socket is a plain Unix-domain stream socket watched by the
// event loop, so that starting the program loads no network library for it.
//
// There are two such folders: one in the user's home, which every copy of the user's has
// whatever its environment, and the user's runtime folder, which only copies started in
// the user's session know. A copy listens in both where it has them and asks in both, so
// that a copy started from a shell without the session's environment (su, sudo, a
// container) still finds the one started in the session, and the other way round.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

// The reminders program's socket name: the program answers on it, and the installer asks
// it to end there before it replaces or removes the program's files.
inline constexpr char kRemindersInstanceName[] = "AFReminders";

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // `name`: the program's socket name, e.g. "Acrefield".
  explicit SingleInstance(const QString& name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The folders of the sockets, in the order in which a copy takes its place in them:
  // ~/.local/state/TWK, made private when missing, and the user's runtime folder. Each
  // counts only when it is a folder of the user's own that nobody else may enter and that
  // no other user could have made first or can swap (see OpenPrivateFolder()). The home
  // is $HOME (the account's home when unset); $XDG_STATE_HOME does not move the folder, as
  // copies started without it would not find copies started with it. Empty when neither
  // is to be had: then no copy hands over or listens.
  static QStringList SocketFolders();
  // The socket's path in each of SocketFolders().
  static QStringList SocketPaths(const QString& name);

  // Asks a running copy to show itself. True when one answered: this copy should end.
  // Otherwise this copy becomes the one that answers later copies.
  bool handOverToRunningCopy();

  // Whether this copy answers later ones. False after handOverToRunningCopy() returned
  // false as well: this copy has no socket folder and cannot make sure it runs alone.
  bool listening() const;

  // The folder that kept this copy from the folder in the home: the first one refused on
  // its way, or that folder itself. Empty when the folder was to be had.
  QString refusedFolder() const;

  // Asks the running copy of `name` to end, in every socket folder, and waits up to
  // `waitMs` until none of its sockets answers. True when no copy runs (any more); false
  // when one still answers. Without a socket folder no copy runs either: none starts
  // without one.
  static bool AskRunningCopyToQuit(const QString& name, int waitMs);

 Q_SIGNALS:
  // A later copy asked this one to come to the front.
  void showRequested();
  // An installer asked this copy to end.
  void quitRequested();

 private:
  // A socket folder, open, and this copy's socket in it.
  struct Place {
    int folder = -1;
    int listener = -1;
    QSocketNotifier* accepting = nullptr;
  };

  // The socket's file name in the folder.
  static QByteArray SocketFileName(const QString& name);
  // Sends `request` to the copy listening on `fileName` in `folder`. The process id of
  // that copy when it runs as this user (0 when it cannot be seen from here); none when
  // no copy of this user's answered.
  static std::optional<pid_t> tellRunningCopy(int folder, const QByteArray& fileName, const char* request);
  bool listen(Place& place);
  void stopListening();
  void acceptConnections(int listener);
  void readRequests(QSocketNotifier* connection);

  QByteArray fileName_;
  std::vector<Place> places_;
  QString refused_;
  bool refusedOnTheWay_ = false;

  friend void ShowCannotRunAlone(QWidget* parent, const SingleInstance& instance);
};

// Tells the user that the program cannot make sure it runs only once, and so does not
// start, naming the folder that `instance` refused.
void ShowCannotRunAlone(QWidget* parent, const SingleInstance& instance);

// Brings a top-level window to the front: shown normally (restored when minimized or
// hidden), raised and activated.
void BringWindowToFront(QWidget* window);
