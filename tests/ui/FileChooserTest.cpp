// The file chooser where the desktop offers no dialog of its own: Qt's dialog, with its
// columns as wide as what they show.
#include "support/TestEnv.h"
#include "ui/FileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

TEST(FileChooser, ColumnsShowWholeNamesAndDatesAndTheStartFileIsChosen) {
  const QString folder = TestHome() + QStringLiteral("/Logs");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString name = QStringLiteral("ACRF20261212 written while restoring the upper meadow farm.log");
  for (const QString& file : {name, QStringLiteral("ACRF20261211.log")}) {
    QFile log(folder + u'/' + file);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("a line\n");
  }
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(files, nullptr);
    QHeaderView* header = files->header();
    // Once the folder is read, each column is as wide as its widest entry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->sectionSize(0) >= files->sizeHintForColumn(0) &&
                                             files->model()->rowCount(files->rootIndex()) == 2; }, 20000));
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      EXPECT_GE(header->sectionSize(column), files->sizeHintForColumn(column)) << column;
    }
    EXPECT_LE(header->length(), files->viewport()->width()) << "every column is in view";
    checked = true;
    dialog->accept();  // the start file is selected
  });
  const QString chosen = ChooseOpenFile(nullptr, QStringLiteral("Logs"), folder + u'/' + name, QStringLiteral("Logs (*.log)"));
  EXPECT_TRUE(checked);
  EXPECT_EQ(chosen, folder + u'/' + name);
}
