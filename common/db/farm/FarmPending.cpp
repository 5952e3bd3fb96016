#include "db/farm/FarmPending.h"

#include "db/farm/FarmRename.h"
#include "db/farm/FarmSwap.h"

QStringList FinishInterruptedFarmWork() {
  const QStringList left = FinishInterruptedRenames() + FinishInterruptedRestores();
  RemoveAbandonedScratch();
  return left;
}
