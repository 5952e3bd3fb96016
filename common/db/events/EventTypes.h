// What an event type decides: its classification (which group it belongs to, and the
// two classifications that carry an animal's birth and death) and its field bits (which
// pages and fields the event editor offers and whether one event may be shared by several
// animals). Read by the event editor, the life-cycle rules, the ready-made data, the
// queries and the reports.
#pragma once

#include <QString>

#include <cstdint>

// EventTypeRecord TYPE.
enum EventClassification : int16_t {
  kEventClassNone = 0,  // a new, empty record; never stored
  kEventClassGeneral = 1,
  kEventClassAcquisition = 2,
  kEventClassBorn = 3,
  kEventClassTermination = 4,
  kEventClassDied = 5,
  kEventClassCareGeneral = 6,
  kEventClassRoutine = 7,
  kEventClassInjury = 8,
  kEventClassIllness = 9,
  kEventClassSpecial = 10,
};

// EventTypeRecord FLAGS.
enum EventTypeFlags : int32_t {
  kEventEndDate = 0x4,
  kEventReason = 0x8,
  kEventMedication = 0x20,
  kEventDeliveryLocation = 0x400,
  kEventDosage = 0x800,
  kEventCostPerTreatment = 0x2000,
  kEventAdministeredBy = 0x4000,
  kEventNextPlanned = 0x8000,
  kEventSymptoms = 0x10000,
  kEventDiagnosis = 0x20000,
  kEventTreatment = 0x40000,
  kEventSecondParty = 0x80000,
  kEventWeight = 0x100000,
  kEventTodaysDate = 0x10000000,
  kEventTime = 0x20000000,  // never set: the editor keeps its box hidden
  kEventShared = 0x40000000,
};

// The bits that only mean something together with kEventMedication.
constexpr int32_t kEventMedicationDetails =
    kEventDeliveryLocation | kEventDosage | kEventCostPerTreatment | kEventAdministeredBy | kEventNextPlanned;
// The Treatment page's bits.
constexpr int32_t kEventTreatmentFields = kEventSymptoms | kEventDiagnosis | kEventTreatment;
// The bits of the Animal Care classifications only.
constexpr int32_t kEventCareFields = kEventMedication | kEventMedicationDetails | kEventTreatmentFields;

inline bool IsAnimalCareClassification(int classification) {
  return classification >= kEventClassCareGeneral && classification <= kEventClassSpecial;
}

// "Life Cycle" or "Animal Care"; a code outside 1 to 10 counts as Life Cycle.
QString EventClassificationGroupText(int classification);
// The classification as the lists show it ("General", "Acquisition (Born)" ...); a code
// outside 1 to 10 shows "General".
QString EventClassificationText(int classification);
// The picker's filter entry of a classification: "<< All >>" for 0, else the group and
// the classification in brackets ("Life Cycle (Acquisition - Born)").
QString EventClassificationFilterText(int classification);
// Whether choosing `chosen` in the events query selects a type of `classification`:
// Acquisition takes the born types too and Termination the died types.
bool ClassificationSelects(int chosen, int classification);
