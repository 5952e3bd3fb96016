// Tool tips and progress bars belong to the user-interface layer, which installs the
// functions that carry them out; without it these calls do nothing.
#include "TWACMisc.h"
#include "TextLookup.h"

#include <atomic>

namespace {
std::atomic<const TWACMiscUiHooks*> g_hooks{nullptr};
}  // namespace

void fnSetUiHooks(const TWACMiscUiHooks* hooks) { g_hooks = hooks; }

void fnCreateTip(void* dialog, void*, void** tipSlot, int controlId, int, const char16_t* productKeyPath,
                 int tipTextNumber, const char16_t* tipDefault, int titleTextNumber,
                 const char16_t* titleDefault) {
  const TWACMiscUiHooks* hooks = g_hooks;
  if (!hooks || !hooks->createTip || !dialog) return;
  char16_t tip[1024];
  char16_t title[256];
  LookupText(productKeyPath, tipTextNumber, tipDefault, tip, 1024);
  LookupText(productKeyPath, titleTextNumber, titleDefault, title, 256);
  hooks->createTip(dialog, tipSlot, controlId, tip, title);
}

void fnProgressMsg(void* progressBar, int percent) {
  const TWACMiscUiHooks* hooks = g_hooks;
  if (!hooks || !hooks->setProgress || !progressBar) return;
  hooks->setProgress(progressBar, percent < 0 ? 0 : percent > 100 ? 100 : percent);
}
