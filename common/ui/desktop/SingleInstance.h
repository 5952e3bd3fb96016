// One running copy of a program per user: the first copy listens on a local socket in a
// folder of the user's own; a later copy finds it there, asks it to show itself and ends,
// but only when the listener runs as the same user. A copy that finds no such folder
// cannot tell whether another runs: the programs then say so and do not start, so that
// every running copy can be reached. An installer asks the running copy
// to end the same way. The socket is a plain Unix-domain stream socket watched by the
// event loop, so that starting the program loads no network library for it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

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

  // The folder of the sockets: the user's runtime folder when it is a folder of the
  // user's own that nobody else may enter (0700, not a link), else "TWK" in the user's
  // state folder ($XDG_STATE_HOME, or ~/.local/state), made so and checked alike. A
  // folder counts only when no other user could have made it first or can swap it: every
  // folder on its way is this user's or root's, and open to others only when sticky.
  // Empty when neither is to be had: then no copy hands over or listens.
  static QString SocketFolder();
  // The socket's path in SocketFolder(); empty when there is no such folder.
  static QString SocketPath(const QString& name);

  // Asks a running copy to show itself. True when one answered: this copy should end.
  // Otherwise this copy becomes the one that answers later copies.
  bool handOverToRunningCopy();

  // Whether this copy answers later ones. False after handOverToRunningCopy() returned
  // false as well: this copy has no socket folder and cannot make sure it runs alone.
  bool listening() const;

  // Asks the running copy of `name` to end, and waits up to `waitMs` until its socket no
  // longer answers. True when no copy runs (any more); false when it still answers.
  // Without a socket folder no copy runs either: none starts without one.
  static bool AskRunningCopyToQuit(const QString& name, int waitMs);

 Q_SIGNALS:
  // A later copy asked this one to come to the front.
  void showRequested();
  // An installer asked this copy to end.
  void quitRequested();

 private:
  // The socket's file name in the folder.
  static QByteArray SocketFileName(const QString& name);
  static bool tellRunningCopy(int folder, const QByteArray& fileName, const char* request);
  bool listen();
  void acceptConnections();
  void readRequests(QSocketNotifier* connection);

  QByteArray fileName_;
  int folder_ = -1;  // the socket folder, open; -1 when there is none
  int listener_ = -1;
  QSocketNotifier* accepting_ = nullptr;
};

// Tells the user that the program cannot make sure it runs only once, and so does not start.
void ShowCannotRunAlone(QWidget* parent);

// Brings a top-level window to the front: shown normally (restored when minimized or
// hidden), raised and activated.
void BringWindowToFront(QWidget* window);
