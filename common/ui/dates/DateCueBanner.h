// The grey hint of an empty date field.
#pragma once

class QLineEdit;

// Shows the typing pattern of dates ("dd/mm/yyyy" in the regional order, or
// "dd Month yyyy") in `edit` while it is empty.
void SetDateCueBanner(QLineEdit* edit);
