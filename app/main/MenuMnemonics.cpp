#include "main/MenuMnemonics.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <vector>

namespace {

// The position of the character a text's own mnemonic marks, or -1.
qsizetype OwnMnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;  // an escaped "&"
      continue;
    }
    if (!text[i + 1].isSpace()) return i + 1;
  }
  return -1;
}

QString Key(QChar c) { return QString(c).toCaseFolded(); }

// The positions of `text` that could carry its mark, one per key, best first: the
// letters and digits that start a word, then the others.
std::vector<qsizetype> Candidates(const QString& text) {
  std::vector<qsizetype> positions;
  QSet<QString> keys;
  for (const bool wordStart : {true, false}) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (!text[i].isLetterOrNumber() || keys.contains(Key(text[i]))) continue;
      if (wordStart != (i == 0 || !text[i - 1].isLetterOrNumber())) continue;
      keys.insert(Key(text[i]));
      positions.push_back(i);
    }
  }
  return positions;
}

// `text` with its mark before position `chosen` (none for -1): "&&" stays an escaped
// "&", a lone "&" becomes one.
QString Marked(const QString& text, qsizetype chosen) {
  QString marked;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (i == chosen) marked += u'&';
    if (text[i] == u'&') {
      marked += QStringLiteral("&&");
      if (i + 1 < text.size() && text[i + 1] == u'&') ++i;
      continue;
    }
    marked += text[i];
  }
  return marked;
}

}  // namespace

QStringList WithMnemonics(const QStringList& texts) {
  const qsizetype count = texts.size();
  QSet<QString> taken;  // by the texts' own marks
  std::vector<bool> own(static_cast<size_t>(count), false);
  for (qsizetype item = 0; item < count; ++item) {
    if (const qsizetype at = OwnMnemonic(texts[item]); at >= 0) {
      own[size_t(item)] = true;
      taken.insert(Key(texts[item][at]));
    }
  }
  std::vector<std::vector<qsizetype>> candidates(static_cast<size_t>(count));
  for (qsizetype item = 0; item < count; ++item)
    if (!own[size_t(item)]) candidates[size_t(item)] = Candidates(texts[item]);

  // Each item takes its best free key; when none is free, an item before it moves to
  // another of its keys to make room (so that as many items as possible get one).
  std::vector<qsizetype> chosen(static_cast<size_t>(count), -1);
  QHash<QString, qsizetype> holder;
  std::function<bool(qsizetype, QSet<QString>&)> place = [&](qsizetype item, QSet<QString>& visited) {
    const std::vector<qsizetype>& positions = candidates[size_t(item)];
    for (const bool moving : {false, true}) {
      for (qsizetype at : positions) {
        const QString key = Key(texts[item][at]);
        if (taken.contains(key)) continue;
        const bool free = !holder.contains(key);
        if (moving == free || (moving && visited.contains(key))) continue;
        if (moving) {
          visited.insert(key);
          if (!place(holder.value(key), visited)) continue;
        }
        holder.insert(key, item);
        chosen[size_t(item)] = at;
        return true;
      }
    }
    return false;
  };
  for (qsizetype item = 0; item < count; ++item) {
    QSet<QString> visited;
    if (!own[size_t(item)]) place(item, visited);
  }

  QStringList result;
  for (qsizetype item = 0; item < count; ++item)
    result << (own[size_t(item)] ? texts[item] : Marked(texts[item], chosen[size_t(item)]));
  return result;
}

QString ShownMenuText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}
