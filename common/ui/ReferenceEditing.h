// What the editors of reference items (categories, locations, lookup entries ...) show
// when they refuse a name or a write fails, each in an error box titled with the product.
#pragma once

class QWidget;

// 1 when `name` may be saved as far as its text goes: not empty (else 10594 "Please enter
// a value") and without a forbidden character (else 10597 naming the first one).
int AcceptReferenceName(QWidget* dialog, const char16_t* name);

// The box 10595 "This value already exists in the database".
void ShowNameTaken(QWidget* dialog);

// The box 10596 "Please select an item from the list".
void ShowSelectItem(QWidget* window);
