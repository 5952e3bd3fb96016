/*
 * Builds the wizard's first page and takes it through a short start step before the user gets
 * control. initPage fills the language list, sets the texts and posts kWizStepDone; on the first
 * visit it also disables the frame's buttons and goes through the [Redist] lines. wizardMessage
 * answers that message by showing the language row and setting the buttons again. From then on
 * languageChosen writes the picked code into the shared context, and the texts are set anew from
 * there. The redistDone flag in the context keeps a later visit from repeating the step.
 */
#include "install/WelcomePage.h"

#include "core/AppMessage.h"
#include "install/WizardFiles.h"
#include "ui/icons/ProgramIcon.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kWelcome1 = 1010;
constexpr int kWelcome2 = 1011;
constexpr int kWelcome3 = 1012;
constexpr int kInitializing = 1013;
constexpr int kLanguageLabel = 1031;
constexpr int kLanguageList = 1002;
constexpr int kPicture = 1020;

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// A line may carry a value after the '='; only the trimmed text before it counts, so " setup.exe =
// 1" yields "setup.exe". A line without '=' is taken whole, and one with nothing before the '=' is
// passed over.
QStringList SkipRedistPrograms(const WizardContext& context) {
  QStringList skipped;
  for (const QString& rawLine : ControlSectionLines(context, QStringLiteral("Redist"))) {
    const QString line = rawLine.trimmed();
    const qsizetype equals = line.indexOf(u'=');
    const QString program = (equals >= 0 ? line.left(equals) : line).trimmed();
    if (program.isEmpty()) continue;
    skipped << program;
    qInfo().noquote() << "AFInstall: the [Redist] program" << program << "is skipped; it is never run.";
  }
  return skipped;
}

WelcomePage::WelcomePage(WizardContext& context, QWidget* parent) : WizardPage(context, parent) {
  auto* columns = new QHBoxLayout(this);
  auto* picture = add(kPicture, new QLabel(this));
  picture->setPixmap(ProgramIcon().pixmap(96, 96));
  picture->setAlignment(Qt::AlignCenter);
  columns->addWidget(picture, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  columns->addLayout(texts, 1);
  auto* title = add(kWelcome1, WrappedLabel(QStringLiteral("Welcome to the XXX installation program."), this));
  QFont big = title->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.25);
  title->setFont(big);
  texts->addWidget(title);
  texts->addWidget(add(kWelcome2, WrappedLabel(QStringLiteral("This can install a new version or update an existing version."), this)));
  texts->addWidget(add(kWelcome3, WrappedLabel(QString(), this)));
  texts->addStretch(1);
  initializing_ = add(kInitializing, WrappedLabel(QStringLiteral("Initializing.... Please Wait."), this));
  initializing_->hide();
  texts->addWidget(initializing_);
  auto* languageRow = new QHBoxLayout;
  languageLabel_ = add(kLanguageLabel, new QLabel(QStringLiteral("Display Wizard text in"), this));
  languages_ = add(kLanguageList, new QComboBox(this));
  languages_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  languageLabel_->setBuddy(languages_);
  languageRow->addWidget(languageLabel_);
  languageRow->addWidget(languages_);
  languageRow->addStretch(1);
  texts->addLayout(languageRow);
}

void WelcomePage::initPage() {
  QStringList names;
  for (const LanguageEntry& entry : context_.languages) names << entry.name;
  // Two sections may give the same language name. The list then shows it once, and
  // LanguageCodeOfName resolves it to the first such section in the table.
  names.removeDuplicates();
  names.sort(Qt::CaseInsensitive);
  languages_->addItems(names);
  // Sorting has separated the list's rows from the table's positions, so the current language is
  // found by its code and then its row by the name. When no code matches, the box keeps the row it
  // has.
  for (const LanguageEntry& entry : context_.languages)
    if (entry.code.compare(context_.language, Qt::CaseInsensitive) == 0) {
      languages_->setCurrentIndex(languages_->findText(entry.name));
      break;
    }
  connect(languages_, &QComboBox::activated, this, &WelcomePage::languageChosen);
  setWelcomeTexts();
  UpdateFrameButtons(context_);
  languageLabel_->hide();
  languages_->setEnabled(false);
  languages_->hide();
  // The step has already had its turn, so only its end is posted; without that message the
  // language row hidden just above would stay hidden.
  if (context_.redistDone) {
    PostAppMessage(this, kWizStepDone);
    return;
  }
  setText(kInitializing, QStringLiteral("Initializing"));
  initializing_->setEnabled(true);
  initializing_->show();
  EnableFrameButtons(context_, false, false, false);
  // Nothing is run, so the step ends at once; it still ends through the message, as
  // a step that did run would.
  (void)SkipRedistPrograms(context_);
  context_.redistDone = 1;
  PostAppMessage(this, kWizStepDone);
}

void WelcomePage::wizardMessage(int number, intptr_t, intptr_t) {
  if (number != kWizStepDone) return;
  initializing_->hide();
  initializing_->setEnabled(false);
  EnableFrameButtons(context_, false, true, true);
  languageLabel_->show();
  languages_->setEnabled(true);
  languages_->show();
}

void WelcomePage::setWelcomeTexts() {
  SetFrameTitle(context_);
  setText(kWelcome1, QStringLiteral("Welcome1"), {context_.product});
  setText(kWelcome2, QStringLiteral("Welcome2"));
  setText(kWelcome3, QStringLiteral("Welcome3"), {context_.product});
  setText(kLanguageLabel, QStringLiteral("LangLabel"));
}

void WelcomePage::languageChosen(int index) {
  // The lookup goes by name because the row index follows the sorted list, not context_.languages.
  // A name without a code leaves the language as it was.
  const QString code = LanguageCodeOfName(context_.languages, languages_->itemText(index));
  if (code.isEmpty()) return;
  context_.language = code;
  setWelcomeTexts();
  UpdateFrameButtons(context_);
}
