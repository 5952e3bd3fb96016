#include "main/PendingEntries.h"






