// Entry points of parts of the program that are not built yet. Each does nothing
// visible and answers what lets its caller go on as if the user had done nothing; the
// part that owns it replaces its body here (or moves it to its own module and deletes
// it here).
#pragma once

#include "TWACODBC.h"

#include <QString>

#include <cstdint>
#include <vector>

class PrivateHeap;
class QWidget;
class RecordListView;




