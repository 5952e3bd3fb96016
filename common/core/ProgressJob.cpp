/*
 * Carries a worker's status text and percent to a window as posted messages.
 */
#include "core/ProgressJob.h"

#include "TWACMisc.h"

std::atomic<int32_t> ProgressCancelled{0};

char16_t* PostedStatusText(const QString& text) {
  const QString line = text.left(255);
  auto* copy = static_cast<char16_t*>(fnTWACMisc_Alloc(size_t(line.size() + 1) * sizeof(char16_t)));
  if (copy) fnStoreText(reinterpret_cast<const char16_t*>(line.utf16()), copy, int(line.size() + 1), 0);
  return copy;
}

void JobProgress::Status(const QString& text) const {
  // Tested before the copy is made, since without a window nobody would free the block.
  if (!window_) return;
  if (char16_t* copy = PostedStatusText(text)) PostAppMessage(window_, kMsgWorkStatus, 0, reinterpret_cast<intptr_t>(copy));
}

void JobProgress::Percent(int percent) {
  if (!window_ || percent == lastPercent_) return;
  // The initial -1 lets a first 0 percent through.
  lastPercent_ = percent;
  PostAppMessage(window_, kMsgWorkPercent, percent, 0);
}
