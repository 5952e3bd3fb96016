// Names in a combo box in the order of the program's lists (NameOrder.h): the entries
// from `first` on are sorted, the entries before it ("<< All >>", a blank) stay on top.
#pragma once

class QComboBox;

// Sorts the entries from `first` on by their texts, each keeping its data; entries of
// equal names keep their order. The current entry stays current.
void SortComboNames(QComboBox* combo, int first);
