// The block of one query run: what the launcher chose (the type, the farm, which
// criteria start switched on and how the date panels behave) and what the panels change
// while the dialog is open (their off switches, the unit of an amount). The query dialog
// and every panel work on the same block, which the launcher owns.
#pragma once

#include "db/production/EggSizeNames.h"
#include "db/queries/QueryCriteria.h"
#include "db/records/SpeciesRecords.h"
#include "ui/editors/EditorPage.h"

#include "TWACODBC.h"

#include <QWidget>

#include <cstdint>
#include <vector>

enum QueryType : uint16_t {
  kQueryEvents = 1,
  kQueryMilking = 2,
  kQueryEggsByBird = 3,
  kQueryEggsByFlock = 4,
  kQueryFinancial = 5,
};

// The private message the query dialog sends a panel when its box "Do not filter using
// above criteria" was clicked: wParam 1 when the criterion is now off.
inline constexpr int kMsgCriterionSwitched = 238;

struct QueryParams {
  uint16_t QueryType = 0;
  DbHandle Db = 0;
  uint16_t JoinId = 0;
  RecordId CategoryKey = 0;
  // The species the Animals panel offers (milking or laying species); loaded by the dialog.
  std::vector<SpecieRecord> Species;
  int32_t SkipAnimals = 0;
  int32_t SkipSpecies = 0;
  int32_t SkipEventTypes = 0;
  int32_t SkipAccount = 0;
  int32_t SkipCategory = 0;
  int32_t SkipDate = 0;
  int32_t DateNoTime = 0;
  int32_t DateAllowNoDate = 0;
  int32_t DateAllowFreeForm = 0;
  int32_t SkipEndDate = 0;
  int32_t EndDateNoTime = 0;
  int32_t EndDateAllowNoDate = 0;
  int32_t EndDateAllowFreeForm = 0;
  int32_t SkipModified = 0;
  int32_t ModifiedNoTime = 0;
  int32_t SkipLocations = 0;
  int32_t SkipSize = 0;
  int32_t SkipWeight = 0;
  int32_t SkipQuantity = 0;
  // The milking Quantity panel's unit (0 to 4) or the egg Weight panel's (0 ounces, 1 grams).
  int32_t UnitChoice = 0;
  int32_t SkipHow = 0;
  int32_t SkipText = 0;
  int32_t TextTitleId = 0;  // 0: "Comment"
  char16_t TextTitle[256] = {};
  // The egg queries: size names for eggs weighed in ounces and in grams.
  EggSizeNameTable SizeNamesOunces;
  EggSizeNameTable SizeNamesGrams;
};

// What one Get Results gathers: the page protocol's ok flag and error, and the criteria.
struct QueryBlock : PageBlock {
  QueryCriteria criteria;
};

// The block of the query dialog a panel belongs to (the panels are created inside it).
QueryParams* QueryParamsOf(const QWidget* widget);
