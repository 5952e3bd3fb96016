/*
 * Keeps each distinct text once in texts_, where its number is its index, and finds it through
 * ids_ or, for shared copies, through byCharacters_.
 */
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

uint32_t TextPool::addShared(const QString& text) {
  if (text.isEmpty()) return 0;
  const auto found = byCharacters_.constFind(text.constData());
  if (found != byCharacters_.cend() && texts_[*found].size() == text.size()) return *found;
  const uint32_t id = add(text);
  // An address is remembered only when the pool's own copy holds it; any other could be freed and
  // reused for a different text.
  if (found == byCharacters_.cend() && texts_[id].constData() == text.constData())
    byCharacters_.insert(text.constData(), id);
  return id;
}
