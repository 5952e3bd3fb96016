#include "ui/editors/WholeCharacters.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// A line edit runs its validator on every change, typed or set, and takes back the text
// the validator corrected: the one place where a half character can be dropped before
// anything reads it.
class WholeCharactersValidator final : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& text, int& cursor) const override {
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (!text[i].isSurrogate()) continue;
      if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        continue;
      }
      text.remove(i, 1);
      if (cursor > i) --cursor;
      --i;
    }
    return Acceptable;
  }
};

}  // namespace

void KeepCharactersWhole(QLineEdit* edit) {
  if (!edit || edit->validator()) return;
  edit->setValidator(new WholeCharactersValidator(edit));
}
