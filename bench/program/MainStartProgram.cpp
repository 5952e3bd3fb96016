// The program as bench/MainStart starts it: the program's own main, watched by an event
// filter that ends the process at the first paint of the main window after its
// categories and animals were filled (the selected animal's picture and details lists
// are filled after that paint, as in the program). A program of its own, linked as the
// program is, so that it loads what the program loads and nothing of the benchmark.
//
// With "--close <file>" it closes its main window at the first paint after every list
// was filled instead, as the user
// does, and writes into <file> the steady clock's time of the close request and the
// seconds from it to the end of the program's main; the process then ends as the program
// does (static destructors included), so the bench times the close up to the process's
// end. With "--long-use <rounds>" after them it first plays long use in the window:
// every menu command (those that would leave the program, touch other farms or open
// other programs left out) with each dialog closed as a user cancels it, the animals
// list walked row by row so the details follow, and settings written; before and after
// it, what is alive in the process goes to stderr.
#include "main/AppContext.h"
#include "main/MainDlg.h"

#include "core/AppMessage.h"
#include "core/settings/SettingsStore.h"
#include "db/schema/Schema.h"
#include "ui/lists/ListView.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <unistd.h>

namespace {

std::chrono::steady_clock::time_point g_closeRequested;

// Commands a long use leaves out: leaving the program, other farms, a restore, programs
// and pages outside it, and the network.
const std::set<int> kLeftOut = {
    MainDlg::kExitCommand, 32811 /* new farm */, 32815 /* delete farm */, 32816 /* rename farm */,
    32819 /* restore */,   32967 /* export folder */, 32973, 32974, 32976 /* help */,
    32891 /* check for update */, 32935 /* ask a question */};

// Cancels every window that opens on top of the main window, as a user would.
class CancelsDialogs : public QObject {
 public:
  explicit CancelsDialogs(QWidget* main) : main_(main) {}
  int cancelled = 0;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget == main_ || qobject_cast<QMenu*>(widget)) return false;
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::ToolTip || type == Qt::Popup || type == Qt::SplashScreen) return false;
    QTimer::singleShot(0, widget, [this, widget] {
      if (!widget->isVisible()) return;
      ++cancelled;
      if (auto* dialog = qobject_cast<QDialog*>(widget))
        dialog->reject();
      else
        widget->close();
    });
    return false;
  }

 private:
  QWidget* main_;
};

// Swallows the pages and files the program would hand to the desktop.
class SwallowsUrls : public QObject {
  Q_OBJECT
 public Q_SLOTS:
  void open(const QUrl&) {}
};

void MenuCommands(QMenu* menu, std::vector<QAction*>* actions) {
  for (QAction* action : menu->actions()) {
    if (action->menu()) {
      MenuCommands(action->menu(), actions);
    } else if (!action->isSeparator() && action->data().toInt() > 0 && !kLeftOut.count(action->data().toInt())) {
      actions->push_back(action);
    }
  }
}

// The menu action of `id` as the menus are now (a command may rebuild them).
QAction* CommandAction(MainDlg* main, int id) {
  std::vector<QAction*> commands;
  for (QAction* top : main->menuBar()->actions())
    if (top->menu()) MenuCommands(top->menu(), &commands);
  const auto found = std::find_if(commands.begin(), commands.end(), [id](QAction* a) { return a->data().toInt() == id; });
  return found == commands.end() ? nullptr : *found;
}

void Settle() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The files the process holds open, by what they point at.
std::multiset<QString> OpenFiles() {
  std::multiset<QString> targets;
  for (QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files); it.hasNext();) {
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(it.next()).constData(), target, sizeof target);
    targets.insert(length > 0 ? QString::fromLocal8Bit(target, length) : QString());
  }
  return targets;
}

std::multiset<QString> g_filesAtStart;

// What is alive in the process, one line to stderr; after the start, the files opened
// since then.
void PrintAlive(const char* when, MainDlg* main) {
  const QWidgetList widgets = QApplication::allWidgets();
  size_t objects = 0, timers = 0;
  std::vector<QObject*> roots = {qApp};
  for (QWidget* window : QApplication::topLevelWidgets()) roots.push_back(window);
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  for (QObject* root : roots) {
    const QList<QObject*> all = root->findChildren<QObject*>();
    objects += size_t(all.size()) + 1;
    timers += size_t(dispatcher->registeredTimers(root).size());
    for (QObject* object : all) timers += size_t(dispatcher->registeredTimers(object).size());
  }
  const std::multiset<QString> files = OpenFiles();
  long long listRows = 0;
  for (RecordListView* list : main->findChildren<RecordListView*>())
    if (list->model()) listRows += list->model()->rowCount();
  qint64 homeBytes = 0;
  int homeFiles = 0;
  for (QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
    it.next();
    homeBytes += it.fileInfo().size();
    ++homeFiles;
  }
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  std::fprintf(stderr,
               "alive %s: %lld widgets, %lld windows, %zu objects, %zu timers, %lld rows in the main lists, %zu open "
               "files, %d files of %lld bytes in the home, %ld KB resident\n",
               when, static_cast<long long>(widgets.size()),
               static_cast<long long>(QApplication::topLevelWidgets().size()), objects, timers, listRows, files.size(),
               homeFiles, static_cast<long long>(homeBytes), resident * 4);
  if (g_filesAtStart.empty()) {
    g_filesAtStart = files;
    return;
  }
  std::multiset<QString> opened;
  std::set_difference(files.begin(), files.end(), g_filesAtStart.begin(), g_filesAtStart.end(),
                      std::inserter(opened, opened.end()));
  for (const QString& file : opened) std::fprintf(stderr, "  opened since the start: %s\n", qPrintable(file));
}

// Plays `rounds` rounds of ordinary use in the main window.
void PlayLongUse(MainDlg* main, int rounds) {
  SwallowsUrls urls;
  for (const char* scheme : {"file", "http", "https", "mailto"})
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "open");
  CancelsDialogs cancels(main);
  qApp->installEventFilter(&cancels);
  std::vector<QAction*> commands;
  for (QAction* top : main->menuBar()->actions())
    if (top->menu()) MenuCommands(top->menu(), &commands);
  const std::vector<int> ids = [&] {
    std::vector<int> all;
    for (QAction* action : commands) all.push_back(action->data().toInt());
    return all;
  }();
  PrintAlive("after the start", main);
  const auto start = std::chrono::steady_clock::now();
  RecordListView* animals = main->list(MainDlg::kAnimals);
  RecordListView* categories = main->list(MainDlg::kCategories);
  for (int round = 0; round < rounds; ++round) {
    // Commands by id, so that a menu rebuilt by a command is never walked stale.
    for (int id : ids) {
      QAction* action = CommandAction(main, id);
      if (!action || !action->isEnabled()) continue;
      action->trigger();
      Settle();
    }
    // The lists: every category, then animals one after another with their details.
    if (categories && categories->model()) {
      for (int row = 0; row < categories->model()->rowCount(); ++row) {
        categories->setCurrentIndex(categories->model()->index(row, 0));
        Settle();
      }
    }
    if (animals && animals->model()) {
      const int count = std::min(animals->model()->rowCount(), 60);
      for (int row = 0; row < count; ++row) {
        animals->setCurrentIndex(animals->model()->index((row * 97 + round) % std::max(1, animals->model()->rowCount()), 0));
        Settle();
      }
    }
    for (int i = 0; i < 20; ++i) {
      const int32_t value = round * 100 + i;
      WriteRegistryDword(0, ProductKeyPath, &value, u"Options\\Bench", u"LongUse");
    }
  }
  qApp->removeEventFilter(&cancels);
  for (const char* scheme : {"file", "http", "https", "mailto"})
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  std::fprintf(stderr, "long use: %d rounds of %zu commands, %d windows cancelled, %.1f s\n", rounds, ids.size(),
               cancels.cancelled,
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  PrintAlive("after long use", main);
}

class FirstFilledPaint : public QObject {
 public:
  FirstFilledPaint(bool close, int longUseRounds) : close_(close), longUseRounds_(longUseRounds) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* main = qobject_cast<MainDlg*>(watched); main && !watching_) {
        watching_ = true;
        // A close waits for every list, the start's paint for the farm's lists only.
        QObject::connect(main, close_ ? &MainDlg::mainListsFilled : &MainDlg::animalListFilled, main, [this, main] {
          filled_ = true;
          main->update();
        });
      }
    } else if (event->type() == QEvent::Paint && filled_ && watched->isWidgetType()) {
      if (auto* main = qobject_cast<MainDlg*>(static_cast<QWidget*>(watched)->window())) {
        filled_ = false;
        if (close_ && !closing_) {
          closing_ = true;
          // After this paint pass, as a click on the window's close button would.
          QMetaObject::invokeMethod(
              qApp,
              [this, main] {
                if (longUseRounds_ > 0) PlayLongUse(main, longUseRounds_);
                g_closeRequested = std::chrono::steady_clock::now();
                PostAppMessage(main, kMsgClose, 1);
              },
              Qt::QueuedConnection);
        } else if (!close_) {
          // After this paint pass has reached the screen.
          QMetaObject::invokeMethod(
              qApp, [] { std::_Exit(CurrentDatabase != 0 ? 0 : 3); }, Qt::QueuedConnection);
        }
      }
    }
    return false;
  }

 private:
  bool close_;
  int longUseRounds_;
  bool watching_ = false;
  bool filled_ = false;
  bool closing_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const char* closeTimeFile = argc > 2 && std::strcmp(argv[1], "--close") == 0 ? argv[2] : nullptr;
  const int longUseRounds = closeTimeFile && argc > 4 && std::strcmp(argv[3], "--long-use") == 0 ? std::atoi(argv[4]) : 0;
  {
    QApplication app(argc, argv);
    SetUpProgramApplication();
    FirstFilledPaint watcher(closeTimeFile != nullptr, longUseRounds);
    app.installEventFilter(&watcher);
    AcrefieldMain();
    app.removeEventFilter(&watcher);
    if (!closeTimeFile) return 2;  // no painted, filled window
    if (g_closeRequested.time_since_epoch().count() == 0) return 2;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - g_closeRequested).count();
    FILE* out = std::fopen(closeTimeFile, "w");
    if (!out) return 4;
    std::fprintf(out, "%.9f %.6f\n",
                 std::chrono::duration<double>(g_closeRequested.time_since_epoch()).count(), seconds);
    std::fclose(out);
  }
  // The QApplication is gone; what is left of the program's end runs at exit.
  return 0;
}

#include "MainStartProgram.moc"
