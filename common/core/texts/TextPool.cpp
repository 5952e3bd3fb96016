#include "core/texts/TextPool.h"

TextPool::TextPool() : texts_(1) {}

uint32_t TextPool::add(QStringView text) {
  if (text.isEmpty()) return 0;
  const auto found = ids_.find(text);
  if (found != ids_.end()) return found->second;
  return add(text.toString());
}

uint32_t TextPool::add(const QString& text) {
  if (text.isEmpty()) return 0;
  const auto [entry, added] = ids_.try_emplace(text, uint32_t(texts_.size()));
  if (added) texts_.push_back(text);
  return entry->second;
}
