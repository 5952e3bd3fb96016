// Decimal amounts (doses, costs, fees, inventory quantities) in the edits where the user
// changes them: shown as the user's region writes numbers, so that what the edit shows
// is read back as the same amount.
#pragma once

#include <QStringView>

class QLineEdit;

// Shows the stored amount `stored` in `edit` (AmountFieldText). The edit's length limit
// grows to hold the whole text (a minus sign with direction marks is longer than "-"),
// so that nothing of the amount is cut.
void ShowAmountField(QLineEdit* edit, QStringView stored);
