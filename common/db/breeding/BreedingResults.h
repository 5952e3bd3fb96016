// A breeding result in memory with the records it is read with (its dam, her species
// and breed, her owners, the offspring with their born events), and the rules that work
// on it: which gestation and heat cycle apply, the gestation a delivery took, what a
// change of the result's type clears, and the estimate of a running gestation.
#pragma once

#include "db/animals/AnimalLists.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/SpeciesRecords.h"
#include "core/dates/DateArithmetic.h"
#include <QString>

#include "TWACODBC.h"

#include <cstdint>
#include <memory>
#include <vector>

// The dam of a breeding result with her species and breed (zero when she has none),
// from which its gestation, heat cycle and reminder lead times come. Of the dam only what
// a list shows of an animal is kept (her record is read again by key when needed): a
// breeding may have thousands of dams.
struct BreedingResultDam {
  ListedAnimal dam;
  SpecieRecord species;
  BreedRecord breed;
};

// The born event of an offspring as a breeding keeps it: what the offspring's editor and
// the delivery set of it. A stored event keeps the rest as stored; a new one is written
// with these alone.
struct BornEvent {
  int32_t AFID_EVT = 0;
  int32_t MODIFIED = 0;
  int32_t AFID_ETY = 0;
  char16_t DATE[256] = {};
  int32_t AFID_LOC = 0;
  char16_t COMMENT[256] = {};
  int32_t WEIGHT = 0;
  char16_t TIMESTAMP[15] = {};
};
// What a breeding keeps of `event`, and back: `born`'s fields over an empty record.
BornEvent KeptBornEvent(const EventRecord& event);
void PutBornEvent(const BornEvent& born, EventRecord& event);

// One offspring of a result, kept as a list shows it, with the link to its born event
// and that event; a key of 0 in the link or the event means that row does not exist yet.
struct BreedingOffspring {
  int16_t tableTag = 4;  // dbAnimals
  ListedAnimal animal{};
  EventXrefRecord bornLink{};
  BornEvent bornEvent{};
};

// Reads the animal of `key` as a breeding keeps its dams and offspring (cleared for key
// 0). The reader's result: 0 after a failure.
[[nodiscard]] int ReadBreedingAnimal(DbHandle database, RecordId key, ListedAnimal& animal);

// A dam's row of a breeding: her result with what goes with it.
struct BreedingResultEntry {
  BreedingXrefRecord result{};
  BreedingResultDam dam{};
  std::vector<RecordId> owners;          // who owned her at the time of the breeding
  std::vector<BreedingOffspring> offspring;  // empty: none
  int32_t bornEventsDiffer = 0;           // an offspring's born event had to follow the delivery
};

// A dam's row of a breeding being edited: the dam as its list shows her and her result's
// key. Her whole entry (the result with its fixed text buffers, her species and breed,
// owners and offspring: tens of kilobytes) is held only while her pages are shown and
// after the user changed it; otherwise it is read from the farm when it is needed, so
// that a breeding of thousands of dams keeps each in a few hundred bytes.
struct BreedingDamRow {
  ListedAnimal listed;
  RecordId result = 0;             // her stored result; 0: a new one
  int32_t bornEventsDiffer = 0;    // as read: an offspring's born event has to follow the delivery
  std::unique_ptr<BreedingResultEntry> entry;  // null: as stored, or as a new dam's row starts
};

// The dam rows of a breeding being edited.
struct BreedingDams {
  std::vector<BreedingDamRow> rows;
  // The breeding's dates were picked: every result's gestation follows them, also in the
  // rows whose entry is not held.
  bool gestationsFollowBreeding = false;
};

// The gestation expected of the dam: her own, else her breed's, else her species';
// 0 whenever her species has none.
int32_t DamGestationTriple(const BreedingResultDam& dam);
// The heat cycle expected of the dam, by the same rule; 0 without a species or when
// her species has none.
int32_t DamHeatTriple(const BreedingResultDam& dam);

// The gestation the result took (or has taken up to now), as a GestationTriple, from
// the breeding's dates (or the conception) to the delivery; with `deliveryRequired` 0
// while there is no delivery date, else counted to now. 0 when a start lies after the
// end. A part beyond kMaxPackedDays is packed as kMaxPackedDays.
int32_t ElapsedGestation(const BreedingRecord& breeding, const BreedingXrefRecord& result, int deliveryRequired);
// The same unpacked: its parts are the whole day counts.
GestationTriple ElapsedGestationDays(const BreedingRecord& breeding, const BreedingXrefRecord& result,
                                     int deliveryRequired);
// Sets the result's GESTATION: the gestation a delivered result took, else 0. False
// when the delivery lies more than kMaxPackedDays after a start (a date typed with the
// wrong year): GESTATION then holds that many days, and the caller refuses the date
// that caused it or says it was cut (ElapsedGestationTooLongText).
[[nodiscard]] bool StoreElapsedGestation(const BreedingRecord& breeding, BreedingXrefRecord& result);
// The message that tells a delivery too long after its breeding.
QString ElapsedGestationTooLongText();

// The result's TYPE was changed from `oldType`: clears the fields the new type does not
// keep, the change bit of each cleared field set when it now differs from `stored` and
// removed when it equals it. Offspring links are not touched. Returns 1.
int ApplyBreedingResultType(int16_t oldType, BreedingXrefRecord& result, const BreedingXrefRecord& stored,
                            int32_t* changeMask);

// What a change of a result's type would drop of what is recorded, and so what to ask
// before it and clear after a yes.
struct ResultTypeChange {
  bool conception = false;
  bool delivery = false;  // delivery date and time and the location
  bool offspring = false;  // offspring and stillborn
};
// What a change of a result from `oldType` to `newType` clears; the user is asked first
// when something of it is recorded.
ResultTypeChange ResultTypeChangeClears(int16_t oldType, int16_t newType);

// The estimate of a running or ended gestation against an expected one, for the
// Gestation page.
struct GestationEstimate {
  bool bandsValid = false;
  QString bands[5];  // "0-279", "280-282", "283", "284-290", "291-"
  QString text;
  int progress = 0;
  int valid = 0;  // 1 when the bands and the progress apply
};
GestationEstimate EstimateGestation(const BreedingRecord& breeding, const BreedingXrefRecord& result,
                                    uint16_t expectedMinimum, uint16_t expectedAverage, uint16_t expectedMaximum);
