#include "clipboards/ClipboardPagedUi.h"

#include "clipboards/ClipboardBatch.h"
#include "reference/SpeciesLists.h"

#include "core/Texts.h"
#include "db/Queries.h"
#include "ui/DialogLayout.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

QString WithOption(TextId text, TextId option) {
  return Text(text).replace(QStringLiteral("%s"), Text(option));
}

}  // namespace

QHBoxLayout* AddClipboardPageBar(QDialog* dialog, DialogLayout* layout, int pages, const QString& helpTopic,
                                 std::function<void(int page)> onPage) {
  auto* bar = new QHBoxLayout;
  auto* label = new QLabel(Text(kTextPage), dialog);
  layout->registerControl(kClipPageLabel, label);
  bar->addWidget(label);
  auto* group = new QButtonGroup(dialog);
  for (int page = 0; page < pages; ++page) {
    auto* radio = new QRadioButton(QString::number(page + 1), dialog);
    layout->registerControl(kClipFirstPage + page, radio);
    group->addButton(radio, page);
    bar->addWidget(radio);
    if (page == 0) radio->setChecked(true);
  }
  QObject::connect(group, &QButtonGroup::idClicked, dialog, std::move(onPage));
  bar->addStretch(1);
  QToolButton* help = layout->addBitmapButton(kClipHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottomRight);
  layout->setHelpTopic(helpTopic, kClipHelp);
  bar->addWidget(help);
  auto* ok = new QPushButton(Text(kTextOK), dialog);
  ok->setDefault(true);
  auto* cancel = new QPushButton(Text(kTextCancel), dialog);
  layout->registerControl(kClipOk, ok, kAnchorBottomRight);
  layout->registerControl(kClipCancel, cancel, kAnchorBottomRight);
  bar->addWidget(ok);
  bar->addWidget(cancel);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return bar;
}

void EnableClipboardPages(DialogLayout* layout, const std::vector<bool>& used, int rowsPerPage, int pages,
                          bool disable) {
  const int openable = disable ? 0 : OpenablePageCount(used, rowsPerPage, pages);
  for (int page = 0; page < pages; ++page) layout->control(kClipFirstPage + page)->setEnabled(page < openable);
}

void CheckClipboardPage(DialogLayout* layout, int page) {
  layout->requireControl<QRadioButton>(kClipFirstPage + page)->setChecked(true);
}

void EndClipboardBatch(QDialog* dialog, DialogLayout* layout, const BatchWriteResult& result,
                       const std::function<void()>& showFirstPage) {
  if (!result.failed) {
    layout->flushPlacement();
    dialog->done(1);
    return;
  }
  CheckClipboardPage(layout, 0);
  showFirstPage();
}

QLineEdit* ClipboardDigitsEdit(QWidget* parent, int digits, bool alignRight) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(digits);
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, u'0')) + 12);
  edit->setAlignment(alignRight ? Qt::AlignRight : Qt::AlignLeft);
  return edit;
}

SpeciesArray LoadClipboardSpecies(QWidget* owner, DbHandle database, int32_t mask, TextId option) {
  SpeciesArray species(LoadSpeciesWithOptions(database, mask));
  if (species) return species;
  const QString question =
      WithOption(kTextThereAreNoDefinedSpeciesWith, option);
  if (MessageBox(owner, question, ProductTitle(), MB_YESNO | MB_ICONERROR) != IDYES) return species;
  ShowSpeciesList(owner, database, 0, 0);
  species.reset(LoadSpeciesWithOptions(database, mask));
  return species;
}

void SayNoEligibleAnimals(QWidget* owner, TextId option) {
  MessageBox(owner,
             WithOption(kTextNoEligibleAnimalsFor,
                        option),
             ProductTitle(), MB_OK | MB_ICONERROR);
}
