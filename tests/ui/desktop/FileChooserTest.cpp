// The file chooser where the desktop offers no dialog of its own: Qt's dialog, with its
// columns as wide as what they show.
#include "support/TestEnv.h"
#include "ui/desktop/FileChooser.h"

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
    const QAbstractItemView* widest = files;  // its public face answers the widest entry
    // Once the folder is read, each column is as wide as its widest entry (the dialog
    // grows for them as far as the screen allows).
    const auto allFit = [&] {
      if (files->model()->rowCount(files->rootIndex()) != 2) return false;
      for (int column = 0; column < header->count(); ++column)
        if (!header->isSectionHidden(column) && header->sectionSize(column) < widest->sizeHintForColumn(column)) return false;
      return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(allFit, 20000))
        << "name column " << header->sectionSize(0) << " of " << widest->sizeHintForColumn(0);
    checked = true;
    static_cast<QDialog*>(dialog)->accept();  // the start file is selected
  });
  const QString chosen = ChooseOpenFile(nullptr, QStringLiteral("Logs"), folder + u'/' + name, QStringLiteral("Logs (*.log)"));
  EXPECT_TRUE(checked);
  EXPECT_EQ(chosen, folder + u'/' + name);
}
