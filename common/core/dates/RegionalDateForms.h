// Dates written in the region's own forms: its short and long date formats with the
// weekday left out, as a user of the region writes a date ("13. Dezember 2026",
// "2026. december 13.", "2026年12月13日", "13 декабря 2026 г.", "13.12.26.").
#pragma once

#include <QDate>
#include <QStringView>

// The date `text` writes in one of the forms of the region (RegionalLocale); an invalid
// date when it follows none of them, or names a day the calendar has not. The text is
// read with its digits as ASCII digits and without direction marks. Month names are
// read in any form and case the month-name reader knows; blanks and commas may be
// added or left out, as may the words a form writes before its first field or after its
// last ("г."); a two-digit year follows the two-digit rule.
QDate ReadRegionalDateForm(QStringView text);
