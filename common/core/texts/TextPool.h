// The distinct texts of many rows, each kept once and numbered: a long list made from a
// farm has far fewer distinct dates, names and comments than rows, so its rows hold
// numbers (or copies that share the pool's characters) rather than texts of their own.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <unordered_map>
#include <vector>

class TextPool {
 public:
  TextPool();
  TextPool(const TextPool&) = delete;
  TextPool& operator=(const TextPool&) = delete;

  // The number of `text`, added when it is new; 0 is the empty text. Looking up a text
  // already kept makes no copy of it.
  uint32_t add(QStringView text);
  uint32_t add(const QString& text);
  // The same for a text handed in again and again as copies of one QString (a name read
  // once for many rows, a date decoded once per read): once the pool keeps that QString,
  // it is found by where its characters are, without hashing them.
  uint32_t addShared(const QString& text);
  const QString& text(uint32_t id) const { return texts_[id]; }
  // One more than the highest number given.
  size_t size() const { return texts_.size(); }
  // The kept text equal to `text` (added when new): a copy that shares its characters.
  QString shared(QStringView text) { return texts_[add(text)]; }
  QString shared(const QString& text) { return texts_[add(text)]; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(QStringView text) const { return qHash(text); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
  };
  std::vector<QString> texts_;
  std::unordered_map<QString, uint32_t, Hash, Equal> ids_;
  // The numbers of the texts whose characters the pool's own copies hold, by where those
  // characters are. The pool keeps them alive, so no other text can be found there.
  QHash<const QChar*, uint32_t> byCharacters_;
};
