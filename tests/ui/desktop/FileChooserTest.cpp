// The file chooser where the desktop offers no dialog of its own: Qt's dialog, with its
// columns as wide as what they show.
#include "support/TestEnv.h"
#include "ui/desktop/FileChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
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

// A name typed without an extension is given the chosen type's in the save dialog, so
// that the dialog asks before replacing the file that will really be written, and only
// then: for the type chosen when it opened or in it, never for the bare name.
TEST(FileChooser, ASaveAsksAboutTheFileWithTheChosenTypesExtension) {
  const QString folder = TestHome() + QStringLiteral("/Exports");
  const QString filters = QStringLiteral("XML (Spreadsheet) (*.xml);;CSV (Tab delimited) (*.csv);;HTML (*.html);;All files (*)");
  const struct {
    const char* what;
    QString startFilter;
    int filterInDialog;  // the filter then chosen in the dialog; -1: none
    QString typed;
    QString existing;
    bool asked;
    QString written;
  } cases[] = {
      {"the type chosen before", QStringLiteral("CSV (Tab delimited) (*.csv)"), -1, QStringLiteral("herds"),
       QStringLiteral("herds.csv"), true, QStringLiteral("herds.csv")},
      {"a type chosen in the dialog", QStringLiteral("XML (Spreadsheet) (*.xml)"), 2, QStringLiteral("herds"),
       QStringLiteral("herds.html"), true, QStringLiteral("herds.html")},
      {"the bare name only", QStringLiteral("CSV (Tab delimited) (*.csv)"), -1, QStringLiteral("herds"),
       QStringLiteral("herds"), false, QStringLiteral("herds.csv")},
      {"the other type's file", QStringLiteral("XML (Spreadsheet) (*.xml)"), 1, QStringLiteral("herds"),
       QStringLiteral("herds.xml"), false, QStringLiteral("herds.csv")},
      {"an extension typed", QStringLiteral("XML (Spreadsheet) (*.xml)"), -1, QStringLiteral("herds.txt"),
       QStringLiteral("herds.xml"), false, QStringLiteral("herds.txt")},
      {"a type without extension", QStringLiteral("All files (*)"), -1, QStringLiteral("herds"),
       QStringLiteral("herds"), true, QStringLiteral("herds")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile existing(folder + u'/' + c.existing);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QStringList questions;
    // Answers Yes to the question before a file is replaced, whenever one is up.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->button(QMessageBox::Yes)) return;
      questions << box->text();
      box->button(QMessageBox::Yes)->click();
    });
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(types && name);
      if (c.filterInDialog >= 0) {
        types->setFocus();
        while (types->currentIndex() != c.filterInDialog)
          QTest::keyClick(types, types->currentIndex() < c.filterInDialog ? Qt::Key_Down : Qt::Key_Up);
      }
      name->setText(c.typed);
      answerer.start(10);
      static_cast<QDialog*>(dialog)->accept();  // asks first when the file is there
      driven = true;
      if (dialog->isVisible()) dialog->reject();
    });
    QString chosenFilter = c.startFilter;
    const QString chosen = ChooseSaveFile(nullptr, QStringLiteral("Create Export File"), folder + QStringLiteral("/Herds"),
                                          filters, &chosenFilter);
    answerer.stop();
    EXPECT_TRUE(driven);
    EXPECT_EQ(chosen.toStdString(), (folder + u'/' + c.written).toStdString());
    ASSERT_EQ(questions.size(), c.asked ? 1 : 0) << questions.join(u'\n').toStdString();
    if (c.asked) {
      EXPECT_TRUE(questions[0].contains(c.written)) << questions[0].toStdString();
    }
  }
}
