// The floor of the start-up benchmark: a plain Qt Widgets program that opens the same
// farm file with SQLite, reads the names of the animals the main list shows (those in a
// category), sorts them with the same collation and shows them in a list under a menu
// bar. It ends at its first paint, as the measured program does there.
//
// Usage: bench_PlainWidgetsWindow <farm database file>
#include "FirstPaintExit.h"

#include <QCollator>
#include <QMainWindow>
#include <QMenuBar>
#include <QTreeWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

QStringList ReadListedNames(const char* path) {
  QStringList names;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", path, sqlite3_errmsg(db));
    sqlite3_close(db);
    return names;
  }
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT NAME FROM dbAnimals WHERE AFID_ANI IN (SELECT AFID_ANI FROM dbCatXref)", -1,
                         &select, nullptr) == SQLITE_OK) {
    while (sqlite3_step(select) == SQLITE_ROW) {
      const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(select, 0));
      names.append(QString::fromUtf16(text, sqlite3_column_bytes16(select, 0) / 2).trimmed());
    }
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  FirstPaintExit watcher;
  app.installEventFilter(&watcher);
  QMainWindow window;
  window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
  QStringList names = ReadListedNames(argv[1]);
  if (names.isEmpty()) return 3;
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  auto* list = new QTreeWidget;
  list->setRootIsDecorated(false);
  list->setHeaderLabels({QStringLiteral("Name")});
  QList<QTreeWidgetItem*> items;
  items.reserve(names.size());
  for (const QString& name : names) items.append(new QTreeWidgetItem({name}));
  list->addTopLevelItems(items);
  window.setCentralWidget(list);
  window.resize(980, 620);
  window.show();
  return app.exec();
}
