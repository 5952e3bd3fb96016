// Reading dates in the region's own forms.
#include "core/dates/RegionalDateForms.h"

#include "core/dates/StoredDate.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextDirection.h"

#include <QList>
#include <QString>

namespace {

enum class FormField { kWords, kDay, kWeekday, kMonthNumber, kMonthName, kYear };

struct FormPiece {
  FormField field = FormField::kWords;
  QString words;     // of kWords: what the form writes there, without its quotes
  qsizetype letters = 0;  // of a field: "yy" or "yyyy"
};

// The pieces of a date format ("d. MMMM yyyy", "yyyy'年'M'月'd'日'"): runs of "d", "M"
// and "y" are fields, quoted text and every other character are words.
QList<FormPiece> FormPieces(const QString& format) {
  QList<FormPiece> pieces;
  const auto addWord = [&pieces](QChar c) {
    if (IsDirectionMark(c)) return;
    if (pieces.isEmpty() || pieces.back().field != FormField::kWords) pieces.append(FormPiece{});
    pieces.back().words += c;
  };
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    if (c == u'\'') {
      // Two quotes are a quote, inside quoted text or outside it.
      qsizetype j = i + 1;
      if (j < format.size() && format[j] == u'\'') {
        addWord(c);
        i = j + 1;
        continue;
      }
      for (; j < format.size(); ++j) {
        if (format[j] != u'\'') {
          addWord(format[j]);
        } else if (j + 1 < format.size() && format[j + 1] == u'\'') {
          addWord(format[j++]);
        } else {
          break;
        }
      }
      i = j + 1;
      continue;
    }
    if (c != u'd' && c != u'M' && c != u'y') {
      addWord(c);
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < format.size() && format[end] == c) ++end;
    const bool named = end - i >= 3;
    FormField field = FormField::kYear;
    if (c == u'd') field = named ? FormField::kWeekday : FormField::kDay;
    if (c == u'M') field = named ? FormField::kMonthName : FormField::kMonthNumber;
    pieces.append({field, {}, end - i});
    i = end;
  }
  return pieces;
}

bool IsDateField(const FormPiece& piece) {
  return piece.field != FormField::kWords && piece.field != FormField::kWeekday;
}

// The weekday goes with the words that join it to the date: a user writes the date
// alone ("dddd, d MMMM yyyy", "ddddที่ d MMMM yyyy", "yyyy MMMM d, dddd 'гараг'").
void DropWeekday(QList<FormPiece>& pieces) {
  for (qsizetype w = 0; w < pieces.size(); ++w) {
    if (pieces[w].field != FormField::kWeekday) continue;
    qsizetype next = w + 1;
    while (next < pieces.size() && !IsDateField(pieces[next])) ++next;
    bool fieldBefore = false;
    for (qsizetype p = 0; p < w; ++p) fieldBefore = fieldBefore || IsDateField(pieces[p]);
    if (!fieldBefore) pieces.remove(0, next);
    else if (next == pieces.size()) pieces.remove(w, pieces.size() - w);
    else pieces.remove(w, next - w);
    return;
  }
}

// Blanks and commas may be typed or left out between the fields.
bool IsLoose(QChar c) {
  return c.isSpace() || c == u',' || c == u'\u060C' || c == u'\u3001' || c == u'\u1363' || c == u'\u2E41';
}

qsizetype SkipLoose(QStringView text, qsizetype at) {
  while (at < text.size() && IsLoose(text[at])) ++at;
  return at;
}

// Where the words of a form end in `text` from `at`, compared without regard to case;
// -1 when the text does not write them there.
qsizetype WordsEnd(QStringView text, qsizetype at, QStringView words) {
  for (qsizetype w = 0;; ++w, ++at) {
    while (w < words.size() && IsLoose(words[w])) ++w;
    at = SkipLoose(text, at);
    if (w == words.size()) return at;
    if (at == text.size() || QChar::toCaseFolded(text[at].unicode()) != QChar::toCaseFolded(words[w].unicode()))
      return -1;
  }
}

QDate ReadForm(const QList<FormPiece>& pieces, QStringView text) {
  int year = 0;
  int month = 0;
  int day = 0;
  qsizetype at = SkipLoose(text, 0);
  for (qsizetype p = 0; p < pieces.size(); ++p) {
    const FormPiece& piece = pieces[p];
    if (piece.field == FormField::kWords) {
      const qsizetype end = WordsEnd(text, at, piece.words);
      if (end >= 0) at = end;
      else if (p != 0 && p + 1 != pieces.size()) return {};
      continue;
    }
    if (piece.field == FormField::kMonthName) {
      const MonthNameMatch name = MonthNameAt(text.mid(at), MonthNameEnd::kAnyText);
      if (!name.month) return {};
      month = name.month;
      at += name.length;
      continue;
    }
    qsizetype digits = 0;
    while (at + digits < text.size() && text[at + digits] >= u'0' && text[at + digits] <= u'9') ++digits;
    // A form's four-digit year is typed with four digits; its two-digit year with two,
    // or with the four of the year itself.
    const bool yearField = piece.field == FormField::kYear;
    if (digits == 0 || digits > (yearField ? 4 : 2)) return {};
    if (yearField && digits != 4 && (piece.letters > 2 || digits != 2)) return {};
    const int value = text.mid(at, digits).toInt();
    at += digits;
    if (piece.field == FormField::kDay) day = value;
    else if (piece.field == FormField::kMonthNumber) month = value;
    else year = digits == 2 ? ExpandTwoDigitYear(value) : value;
  }
  if (SkipLoose(text, at) != text.size()) return {};
  return QDate(year, month, day);
}

}  // namespace

QDate ReadRegionalDateForm(QStringView text) {
  const QLocale locale = RegionalLocale();
  for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
    QList<FormPiece> pieces = FormPieces(locale.dateFormat(type));
    DropWeekday(pieces);
    if (const QDate date = ReadForm(pieces, text); date.isValid()) return date;
  }
  return {};
}
