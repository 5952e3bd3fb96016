// What the editors of reference items (categories, locations, lookup entries ...) show
// when they refuse a name or a write fails, each in an error box titled with the product.
#pragma once

class QWidget;
struct NameCheck;

// 1 when `name` may be saved as far as its text goes: not empty (else 10594 "Please enter
// a value") and without a forbidden character (else 10597 naming the first one).
int AcceptReferenceName(QWidget* dialog, const char16_t* name);

// True when `check` accepted the name; else shows its refusal or its failed look-up
// (the database error box) once, and `field` takes the focus.
bool AcceptNameCheck(QWidget* dialog, QWidget* field, const NameCheck& check);

// The box 10595 "This value already exists in the database".
void ShowNameTaken(QWidget* dialog);

// The box 10596 "Please select an item from the list".
void ShowSelectItem(QWidget* window);
