// A stored value and the texts its edits showed for it. While the edits still hold
// exactly those texts, they stand for the stored value, written back as it was: the
// texts may show it rounded (a volume in hundredths of a gallon), or it may be one the
// edits could not have been typed as (more digits than they take, a negative number
// another program wrote). Once a text changes, the edits are read as typed.
#pragma once

#include <QStringList>

#include <optional>

template <class Value>
struct KeptValue {
  std::optional<Value> value;
  QStringList texts;

  void keep(Value shown, const QStringList& shownTexts) {
    value = shown;
    texts = shownTexts;
  }
  void forget() {
    value.reset();
    texts.clear();
  }
  // The stored value while the edits hold `now` as they were shown; else nothing.
  std::optional<Value> untouched(const QStringList& now) const {
    if (value && now == texts) return value;
    return std::nullopt;
  }
};
