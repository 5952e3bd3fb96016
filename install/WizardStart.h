// The wizard's start: where it runs from, its control and translation files and the
// language of its texts.
#pragma once

#include "install/WizardContext.h"

#include <QLocale>
#include <QString>

struct WizardStartResult {
  int status = 0;   // 0 ready; -1 the wizard cannot run
  QString message;  // what to tell the user when it cannot (may be empty)
};

// The caption of the boxes the start shows.
inline constexpr char16_t kWizardStartCaption[] = u"Acrefield Manager Install Wizard";

// Fills `context` for the program at `programPath` started with `commandLine` (its
// arguments joined by blanks), choosing the language from `locale`.
[[nodiscard]] WizardStartResult PrepareWizard(WizardContext& context, const QString& programPath,
                                              const QString& commandLine, const QLocale& locale);
