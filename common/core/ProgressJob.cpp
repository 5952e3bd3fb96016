#include "core/ProgressJob.h"

#include "TWACMisc.h"

std::atomic<int32_t> ProgressCancelled{0};

void JobProgress::Status(const QString& text) const {
  if (!window_) return;
  const QString line = text.left(255);
  char16_t* copy = fnStoreText(reinterpret_cast<const char16_t*>(line.utf16()));
  if (copy) PostAppMessage(window_, kMsgWorkStatus, 0, reinterpret_cast<intptr_t>(copy));
}

void JobProgress::Percent(int percent) {
  if (!window_ || percent == lastPercent_) return;
  lastPercent_ = percent;
  PostAppMessage(window_, kMsgWorkPercent, percent, 0);
}
