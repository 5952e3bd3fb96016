/*
 * Shows a fixed notice with the product's name filled in and leaves no device path in the shared
 * context: both entering the page and going back from it clear deviceManagerPath, so a value from
 * an earlier pass does not survive.
 */
#include "install/DevicePage.h"

#include "install/WizardFiles.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

DevicePage::DevicePage(WizardContext& context, QWidget* parent) : WizardPage(context, parent) {
  auto* rows = new QVBoxLayout(this);
  auto* title = add(kTitleId, new QLabel(QStringLiteral("Validating installation of ActiveSync."), this));
  title->setWordWrap(true);
  rows->addWidget(title);
  auto* outcome = add(kOutcomeId, new QPlainTextEdit(this));
  outcome->setReadOnly(true);
  rows->addWidget(outcome, 1);
}

void DevicePage::initPage() {
  context_.deviceManagerPath.clear();
  context_.searchRunning = 0;
  setText(kTitleId, QStringLiteral("ActiveSync1"));
  setText(kOutcomeId, QStringLiteral("ASNotAvailable"), {context_.product});
  UpdateFrameButtons(context_);
}

bool DevicePage::mayGoBack() {
  context_.deviceManagerPath.clear();
  return true;
}
