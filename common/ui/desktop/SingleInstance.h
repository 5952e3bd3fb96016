// One running copy of a program per user: the first copy listens on a local socket in a
// folder of the user's own; a later copy finds it there, asks it to show itself and ends,
// but only when the listener runs as the same user. An installer asks the running copy
// to end the same way. The socket is a plain Unix-domain stream socket watched by the
// event loop, so that starting the program loads no network library for it.
#pragma once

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
  // user's own that nobody else may enter (0700, not a link), else "acrefield-<uid>" in
  // the temporary folder, made so and checked alike. Empty when neither is to be had:
  // then no copy hands over or listens, and each copy runs on its own.
  static QString SocketFolder();
  // The socket's path in SocketFolder(); empty when there is no such folder.
  static QString SocketPath(const QString& name);

  // Asks a running copy to show itself. True when one answered: this copy should end.
  // Otherwise this copy becomes the one that answers later copies.
  bool handOverToRunningCopy();

  bool listening() const;

  // Asks the running copy of `name` to end, and waits up to `waitMs` until its socket no
  // longer answers. True when no copy runs (any more); false when it still answers.
  static bool AskRunningCopyToQuit(const QString& name, int waitMs);

 Q_SIGNALS:
  // A later copy asked this one to come to the front.
  void showRequested();
  // An installer asked this copy to end.
  void quitRequested();

 private:
  static bool tellRunningCopy(const QString& path, const char* request);
  bool listen();
  void acceptConnections();
  void readRequests(QSocketNotifier* connection);

  QString path_;
  int listener_ = -1;
  QSocketNotifier* accepting_ = nullptr;
};

// Brings a top-level window to the front: shown normally (restored when minimized or
// hidden), raised and activated.
void BringWindowToFront(QWidget* window);
