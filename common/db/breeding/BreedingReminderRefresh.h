// Bringing the reminders of confirmed breedings up to date after the values they are
// computed from (an animal's, a breed's or a species' gestation and reminder lead times)
// changed.
#pragma once

#include "db/DbError.h"
#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

// Rewrites the due-date and breeding reminders of every confirmed breeding result,
// restricted to the dam `animal` when it is not 0 and to dams of `species` and `breed`
// when they are not 0, in one transaction (joining one the caller holds open): after a
// failure no reminder has changed. Success, or the database failure.
DbResult RefreshBreedingReminders(DbHandle database, RecordId animal, RecordId species, RecordId breed);
