// A number typed in parts (a whole part, its separator and a fraction) reads left to
// right in every language: in a right-to-left window its parts would otherwise be laid
// out mirrored, so that 12.50 read "50 . 12".
#pragma once

#include <initializer_list>

class QWidget;

// A row under `parent` that holds `parts` side by side, first on the left, whatever the
// window's direction. The caller places the row where the parts would have gone.
QWidget* NumberRow(QWidget* parent, std::initializer_list<QWidget*> parts);
