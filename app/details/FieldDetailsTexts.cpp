/*
 * Builds the cell texts of the second details list from the rows' record copies.
 * SetDetails2ListTexts installs a text function on the list; each request fetches the current edit
 * state and goes to Details2ListText, which hands milking and egg rows to functions that work by
 * column and treats other rows as a label in column 0 and a value in column 1. FieldLabel and
 * FieldValue choose by the row's kind, and the functions per record then choose by the row's
 * field, so a field needs a case on both sides. Names behind keys are fetched through the shared
 * DetailRecordReader. Texts are worked out anew on each request, so a change to a row's record
 * copy shows the next time its cell is asked for.
 */
#include "details/FieldDetailsTexts.h"

#include "details/DetailFields.h"
#include "details/RecordDetailsTexts.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/quantities/DimensionValue.h"
#include "core/quantities/EggSizes.h"
#include "core/quantities/QuantityText.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/production/ProductionRecords.h"
#include "db/rows/ChangeTracking.h"
#include "db/animals/PedigreeSlots.h"
#include "ui/lists/ListView.h"

namespace {

QString YesNo(bool yes) { return yes ? Text(kTextYes) : Text(kTextNo); }
// Marks a field that a label or value switch has no case for, as distinct from an empty text,
// which stands for a known field without a value.
QString Unknown() { return QStringLiteral("?"); }

// Adds the long-words flag to the reader's own date flags. The date column of milking and egg rows
// uses the reader's flags alone, see RecordDateAndTime.
QString LongDateText(DetailRecordReader& reader, const char16_t* storedDate) {
  return FormatStoredDate(Str(storedDate), reader.dateFlags() | kDateLongWords);
}
// A stored 0 counts as no time and gives an empty text.
QString TimeText(int32_t storedTime) { return storedTime != 0 ? FormatTime(storedTime) : QString(); }
// The buffer starts zeroed, so the text is empty if the formatter writes nothing into it. The
// other buffers here rely on the same.
QString TimestampText(const char16_t* timestamp) {
  char16_t text[32] = {};
  FormatStoredTimestamp(timestamp, text, 32);
  return Str(text);
}
QString QuantityWords(int32_t quantity) {
  char16_t text[128] = {};
  // The cast keeps the 32 stored bits as they are; the formatter does the unpacking.
  FormatQuantityText(static_cast<uint32_t>(quantity), text, 128, 1);
  return Str(text);
}
// Names the kind of record because the rows of a breeding and of its results can stand in one
// list, each with a timestamp row of its own.
QString LastUpdateOf(TextId kind) {
  return Text(kTextLastUpdate) + u' ' + Text(kind);
}

// ---- Animals ----

QString GenderText(const AnimalRecord& a) {
  QString text;
  switch (a.GENDER) {
    case kGenderMale: text = Text(kTextMale); break;
    case kGenderFemale: text = Text(kTextFemale); break;
    default: text = Text(kTextUnknown); break;
  }
  // The fixed flag is independent of the gender, so the word in parentheses is chosen to suit it:
  // neutered for a male, spayed for a female and the neutral word for any other value. An animal
  // of unknown gender thus still shows that it is fixed.
  if (a.FLAGS & kAnimalFixed) {
    const QString fixed = a.GENDER == kGenderMale     ? Text(kTextNeutered)
                          : a.GENDER == kGenderFemale ? Text(kTextSpayed)
                                                      : Text(kTextFixed);
    text += QStringLiteral(" (") + fixed + u')';
  }
  return text;
}

// An empty name stays empty, so that a parent who could not be named does not show as a lone
// pedigree mark.
QString PedigreeFallback(const QString& name) {
  if (name.isEmpty()) return {};
  return name + QStringLiteral(" (") + Text(kTextPedigree) + u')';
}

// A parent's name: the linked parent, else the one recorded by the breeding result the
// animal was born from (marked as coming from the pedigree).
QString ParentText(DetailRecordReader& reader, const AnimalRecord& a, bool dam) {
  const RecordId parent = dam ? a.AFID_MOTHER : a.AFID_FATHER;
  // A linked parent ends the search even when its name is empty; the breeding result is consulted
  // only when the link itself is 0.
  if (parent != 0) return Str(reader.animal(parent).NAME);
  if (a.AFID_BRX == 0) return {};
  const BreedingXrefRecord& result = reader.breedingResult(a.AFID_BRX);
  // A record whose own key is 0 is taken as not found.
  if (result.AFID_BRX == 0) return {};
  // The dam stands on the result itself, but the sire belongs to the breeding, so it takes one
  // more step: the result's AFID_BRD leads to the breeding, and its AFID_SIRE to the animal.
  if (dam) return PedigreeFallback(Str(reader.animal(result.AFID_ANI).NAME));
  const RecordId sire = reader.breeding(result.AFID_BRD).AFID_SIRE;
  return PedigreeFallback(Str(reader.animal(sire).NAME));
}

// The animal's gestation or heat cycle, from the first of the animal, its breed and its
// species that has one, with the source named; only for species that record gestation.
QString GestationOrHeatText(DetailRecordReader& reader, const AnimalRecord& a, bool heat) {
  const SpecieRecord& species = reader.species(a.AFID_SPE);
  // The species' GESTATION decides for the heat cycle too: with 0 here neither text is given, even
  // if the animal or its breed has a value.
  if (species.GESTATION == 0) return {};
  const int32_t speciesValue = heat ? species.HEAT : species.GESTATION;
  int32_t triple = heat ? a.HEAT : a.GESTATION;
  QString source = Text(kTextAnimal);
  // An animal without a breed goes straight on to the species. A breed whose value is 0 sets the
  // source as well, but the next step then replaces both value and source. With 0 for the animal
  // and the breed and 18021024 for the species, the text is "18/21/24" followed by the species
  // word in parentheses.
  if (triple == 0 && a.AFID_BRE != 0) {
    const BreedRecord& breed = reader.breed(a.AFID_BRE);
    triple = heat ? breed.HEAT : breed.GESTATION;
    source = Text(kTextBreed);
  }
  if (triple == 0) {
    triple = speciesValue;
    source = Text(kTextSpecie);
  }
  // Only the heat cycle can still be 0 here, since a species without GESTATION has already been
  // turned away above.
  if (triple == 0) return {};
  return GestationTripleText(triple) + QStringLiteral(" (") + source + u')';
}

QString AnimalLabel(int32_t field) {
  switch (field) {
    case kAnimalBits.AFID_SPE: return Text(kTextSpecie);
    case kAnimalBits.AFID_BRE: return Text(kTextBreed);
    case kAnimalBits.NAME: return Text(kTextName);
    case kAnimalBits.USERREF: return Text(kTextUserRef);
    case kAnimalBits.GENDER: return Text(kTextGender);
    case kAnimalBits.AFID_MOTHER: return Text(kTextDam);
    case kAnimalBits.AFID_FATHER: return Text(kTextSire);
    case kAnimalBits.ANINOTE: return Text(kTextNote);
    case kAnimalBits.FLAGS: return Text(kTextActive);
    case kAnimalBits.GESTATION: return Text(kTextGestation);
    case kAnimalBits.HEAT: return Text(kTextHeatCycle);
    case kTimestampField: return Text(kTextLastUpdate);
    default: return Unknown();
  }
}

QString AnimalValue(DetailRecordReader& reader, const AnimalRecord& a, int32_t field) {
  switch (field) {
    case kAnimalBits.AFID_SPE: return Str(reader.species(a.AFID_SPE).NAME);
    case kAnimalBits.AFID_BRE: return Str(reader.breed(a.AFID_BRE).NAME);
    case kAnimalBits.NAME: return Str(a.NAME);
    case kAnimalBits.USERREF: return Str(a.USERREF);
    case kAnimalBits.GENDER: return GenderText(a);
    case kAnimalBits.AFID_MOTHER: return ParentText(reader, a, true);
    case kAnimalBits.AFID_FATHER: return ParentText(reader, a, false);
    case kAnimalBits.ANINOTE: return Str(a.ANINOTE);
    // Shows only the active bit of FLAGS, which is why the label says active. The fixed bit of the
    // same column appears in the gender text instead.
    case kAnimalBits.FLAGS: return YesNo(a.FLAGS & kAnimalActive);
    case kAnimalBits.GESTATION: return GestationOrHeatText(reader, a, false);
    case kAnimalBits.HEAT: return GestationOrHeatText(reader, a, true);
    case kTimestampField: return TimestampText(a.TIMESTAMP);
    default: return Unknown();
  }
}

// ---- Events ----

QString EventLabel(int32_t field) {
  switch (field) {
    case kEventBits.DATE: return Text(kTextDate);
    case kEventBits.DATE2: return Text(kTextEndDate);
    case kEventBits.AFID_LOC: return Text(kTextLocation);
    case kEventBits.REASON: return Text(kTextReason);
    case kEventBits.COMMENT: return Text(kTextComment);
    case kEventBits.AFID_MEDNAME: return Text(kTextMedicationName);
    case kEventBits.AFID_SM: return Text(kTextSourceOfMedication);
    case kEventBits.AFID_ROUTE: return Text(kTextRouteOfAdministration);
    case kEventBits.AFID_FORM: return Text(kTextFormOfMedication);
    case kEventBits.AFID_DM: return Text(kTextDeliveryMethod);
    case kEventBits.AFID_DL: return Text(kTextDeliveryLocation);
    case kEventBits.DOSE: return Text(kTextDose) + QStringLiteral(" / ") + Text(kTextUnits);
    case kEventBits.LOT: return Text(kTextLotNumber);
    case kEventBits.CPT: return Text(kTextCostPerTreatment);
    case kEventBits.AFID_AB: return Text(kTextAdministeredBy);
    case kEventBits.NEXTPLANNED: return Text(kTextNextPlannedProcedure);
    case kEventBits.SYMPTOMS: return Text(kTextSymptoms);
    case kEventBits.DIAGNOSIS: return Text(kTextDiagnosis);
    case kEventBits.TREATMENT: return Text(kTextTreatment);
    case kEventBits.FREQDUR: return Text(kTextFrequencyDuration);
    case kEventBits.CPTTYPE: return Text(kTextPerAnimal);
    case kEventBits.WEIGHT: return Text(kTextWeight);
    case kMedicalInventoryField: return Text(kTextMedicalInventory);
    case kTimestampField: return Text(kTextLastUpdate);
    default: return Unknown();
  }
}

// The inventory item an event draws on: the row's second block when it is that item
// (the in-place editing may have chosen another), else read by key.
const MedInventoryRecord& InventoryOf(DetailRecordReader& reader, const ListNode& node, const EventRecord& e) {
  // Comparing the keys turns down a block that belongs to another item than the one the event now
  // names. The test against 0 keeps a block with an empty key from matching an event that has no
  // item.
  if (const auto* item = node.secondRecordAs<MedInventoryRecord>(); item && item->AFID_MIN == e.AFID_MIN && e.AFID_MIN != 0)
    return *item;
  return reader.medInventory(e.AFID_MIN);
}

QString EventValue(DetailRecordReader& reader, const ListNode& node, const EventRecord& e, int32_t field) {
  // With an inventory item the lot, medication name, source and form come from the item, and the
  // event's own columns for these four are passed over. An event with LOT "A1" whose item has LOT
  // "B7" shows "B7". The remaining fields, the dose and its units among them, are the event's in
  // either case.
  const bool fromInventory = e.AFID_MIN != 0;
  switch (field) {
    case kEventBits.DATE: return LongDateText(reader, e.DATE);
    case kEventBits.DATE2: return LongDateText(reader, e.DATE2);
    case kEventBits.NEXTPLANNED: return LongDateText(reader, e.NEXTPLANNED);
    case kEventBits.AFID_LOC: return Str(reader.location(e.AFID_LOC).NAME);
    case kEventBits.REASON: return Str(e.REASON);
    case kEventBits.COMMENT: return Str(e.COMMENT);
    case kEventBits.SYMPTOMS: return Str(e.SYMPTOMS);
    case kEventBits.DIAGNOSIS: return Str(e.DIAGNOSIS);
    case kEventBits.TREATMENT: return Str(e.TREATMENT);
    case kEventBits.FREQDUR: return Str(e.FREQDUR);
    case kEventBits.CPT: return DetailAmountText(node, e.CPT);
    case kEventBits.LOT: return fromInventory ? Str(InventoryOf(reader, node, e).LOT) : Str(e.LOT);
    case kEventBits.AFID_MEDNAME: {
      const RecordId medication = fromInventory ? InventoryOf(reader, node, e).AFID_MEDNAME : e.AFID_MEDNAME;
      // The second block may hold the medication rather than an inventory item. Its name is used
      // only while its key is the one wanted, by the same rule as in InventoryOf; otherwise the
      // medication is read by its key.
      if (const auto* source = node.secondRecordAs<MedicationRecord>(); source && source->AFID_MED == medication &&
                                                                          medication != 0)
        return Str(source->NAME);
      return Str(reader.medication(medication).NAME);
    }
    case kEventBits.AFID_SM:
      return Str(reader.contact(fromInventory ? InventoryOf(reader, node, e).AFID_SM : e.AFID_SM).NAME);
    case kEventBits.AFID_ROUTE: return Str(reader.listEntry(e.AFID_ROUTE).NAME);
    case kEventBits.AFID_FORM:
      return Str(reader.listEntry(fromInventory ? InventoryOf(reader, node, e).AFID_FORM : e.AFID_FORM).NAME);
    case kEventBits.AFID_DM: return Str(reader.listEntry(e.AFID_DM).NAME);
    case kEventBits.AFID_DL: return Str(reader.listEntry(e.AFID_DL).NAME);
    // One row serves two columns, DOSE and AFID_UNITS; the units have no case of their own in
    // either switch. The blank is added only together with a unit name, so a dose without units
    // has no trailing blank.
    case kEventBits.DOSE: {
      QString text = DetailAmountText(node, e.DOSE);
      const QString units = Str(reader.listEntry(e.AFID_UNITS).NAME);
      if (!units.isEmpty()) text += u' ' + units;
      return text;
    }
    case kEventBits.AFID_AB: return Str(reader.contact(e.AFID_AB).NAME);
    // Only 1 reads as yes; every other value, 0 included, reads as no.
    case kEventBits.CPTTYPE: return YesNo(e.CPTTYPE == 1);
    case kEventBits.WEIGHT: return QuantityWords(e.WEIGHT);
    // Not a stored value: the answer is derived from whether the event has an inventory key.
    case kMedicalInventoryField: return YesNo(fromInventory);
    case kTimestampField: return TimestampText(e.TIMESTAMP);
    default: return Unknown();
  }
}

// ---- Breedings and their results ----

bool BredLabels(const BreedingRecord& b) { return BreedingTypeText(b.TYPE, nullptr, 0) != 0; }

// A type for which BreedingTypeText answers non-zero labels its two dates as bred and bred again;
// other types use date and removed. BredLabels passes no buffer because it needs only that answer.
// Changing a breeding's TYPE can therefore change the labels of its date and time rows.
QString BreedingDateLabel(const BreedingRecord& b, bool removal) {
  if (BredLabels(b)) return removal ? Text(kTextBredAgain) : Text(kTextBred);
  return removal ? Text(kTextRemoved) : Text(kTextDate);
}

QString BreedingLabel(DetailRecordReader& reader, const BreedingRecord& b, int32_t field) {
  const QString time = Text(kTextTime);
  switch (field) {
    case kBreedingBits.AFID_SIRE: {
      // The word for the sire comes from the species of the sire, found through the animal's
      // record. A species without a SIRE_LABEL gets the general word.
      const QString label = Str(reader.species(reader.animal(b.AFID_SIRE).AFID_SPE).SIRE_LABEL);
      return label.isEmpty() ? Text(kTextSire) : label;
    }
    case kBreedingBits.TYPE: return Text(kTextType);
    case kBreedingBits.LOCATION: return Text(kTextLocation);
    case kBreedingBits.DATE: return BreedingDateLabel(b, false);
    // For types without the bred words the start time is labelled with the time word alone. The
    // removal time carries its date's label in both cases, which keeps the two time rows apart.
    case kBreedingBits.TIME: return BredLabels(b) ? Text(kTextBred) + u' ' + time : time;
    case kBreedingBits.RMVDATE: return BreedingDateLabel(b, true);
    case kBreedingBits.RMVTIME: return BreedingDateLabel(b, true) + u' ' + time;
    case kBreedingBits.FEE: return Text(kTextFee) + QStringLiteral(" / ") + Text(kTextType);
    case kBreedingBits.BEHAVIOR: return Text(kTextBehavior);
    case kBreedingBits.COMMENTS: return Text(kTextComment);
    case kTimestampField: return LastUpdateOf(kTextBreeding);
    default: return Unknown();
  }
}

QString BreedingValue(DetailRecordReader& reader, const ListNode& node, const BreedingRecord& b, int32_t field) {
  switch (field) {
    case kBreedingBits.AFID_SIRE: return Str(reader.animal(b.AFID_SIRE).NAME);
    case kBreedingBits.TYPE: {
      char16_t text[64] = {};
      BreedingTypeText(b.TYPE, text, 64);
      return Str(text);
    }
    case kBreedingBits.LOCATION: return Str(reader.location(b.LOCATION).NAME);
    case kBreedingBits.DATE: return LongDateText(reader, b.DATE);
    case kBreedingBits.RMVDATE: return LongDateText(reader, b.RMVDATE);
    case kBreedingBits.TIME: return TimeText(b.TIME);
    case kBreedingBits.RMVTIME: return TimeText(b.RMVTIME);
    case kBreedingBits.FEE: {
      QString text = DetailAmountText(node, b.FEE);
      // The text is empty only when there is neither an amount nor a fee type. A type other than 0
      // is shown even without an amount, and an amount is followed by the text of its type even
      // when that type is 0.
      if (text.isEmpty() && b.FEETYPE == 0) return text;
      char16_t feeType[64] = {};
      FeeTypeText(b.FEETYPE, feeType, 64);
      return text + QStringLiteral(" / ") + Str(feeType);
    }
    case kBreedingBits.BEHAVIOR: return Str(b.BEHAVIOR);
    case kBreedingBits.COMMENTS: return Str(b.COMMENTS);
    case kTimestampField: return TimestampText(b.TIMESTAMP);
    default: return Unknown();
  }
}

// The dam of a result: the copy the row keeps while it is still the result's dam.
const AnimalRecord& DamOf(DetailRecordReader& reader, const BreedingResultBlock& block) {
  // Once the result's AFID_ANI changes, the kept copy no longer matches and the new dam is read by
  // key. The test against 0 keeps an unfilled copy from passing as the dam of a result that has
  // none.
  if (block.animal.AFID_ANI != 0 && block.animal.AFID_ANI == block.result.AFID_ANI) return block.animal;
  return reader.animal(block.result.AFID_ANI);
}

// The delivery date and time double as the date and time of a miscarriage or an abortion, so their
// labels follow TYPE with the same numbers as ResultTypeText. TYPE 4 labels the date row with the
// aborted word and the time row with that word and "time". All other types, also unconfirmed and
// not pregnant, keep the delivered word.
QString OutcomeWord(int16_t type) {
  switch (type) {
    case 3: return Text(kTextMiscarried);
    case 4: return Text(kTextAborted);
    default: return Text(kTextDelivered);
  }
}

QString ResultLabel(DetailRecordReader& reader, const BreedingResultBlock& block, int32_t field) {
  const BreedingXrefRecord& r = block.result;
  switch (field) {
    case kBreedingResultBits.AFID_ANI: {
      const AnimalRecord& dam = DamOf(reader, block);
      // The kept species is checked against the species of the dam found above, because a newly
      // chosen dam may belong to another species with another DAM_LABEL.
      const SpecieRecord& species =
          block.species.AFID_SPE != 0 && block.species.AFID_SPE == dam.AFID_SPE ? block.species : reader.species(dam.AFID_SPE);
      const QString label = Str(species.DAM_LABEL);
      return label.isEmpty() ? Text(kTextDam) : label;
    }
    case kBreedingResultBits.FLAGS: return Text(kTextFlags);
    case kBreedingResultBits.DLVDATE: return OutcomeWord(r.TYPE);
    case kBreedingResultBits.DLVTIME: return OutcomeWord(r.TYPE) + u' ' + Text(kTextTime);
    case kBreedingResultBits.LOCATION: return Text(kTextLocation);
    case kBreedingResultBits.GESTATION: return Text(kTextGestation);
    case kBreedingResultBits.STILLBORN: return Text(kTextStillborn);
    case kBreedingResultBits.COMMENTS: return Text(kTextComment);
    case kBreedingResultBits.TYPE: return Text(kTextType);
    case kBreedingResultBits.CONCPTNDATE: return Text(kTextConception);
    case kBreedingResultBits.CONCPTNTIME: return Text(kTextConceptionTime);
    case kBreedingResultBits.HEAT1: return Text(kText1stHeat);
    case kBreedingResultBits.HEAT2: return Text(kText2ndHeat);
    case kBreedingResultBits.HEAT3: return Text(kText3rdHeat);
    case kBreedingResultBits.HEAT4: return Text(kText4thHeat);
    case kBreedingResultBits.HEAT5: return Text(kText5thHeat);
    case kTimestampField: return LastUpdateOf(kTextBreedingXref);
    default: return Unknown();
  }
}

// A number outside 0 to 5 gives an empty text, not the question mark, which is kept for unknown
// fields.
QString ResultTypeText(int16_t type) {
  switch (type) {
    case 0: return Text(kTextUnconfirmed);
    case 1: return Text(kTextConfirmed);
    case 2: return Text(kTextDelivered);
    case 3: return Text(kTextMiscarried);
    case 4: return Text(kTextAborted);
    case 5: return Text(kTextNotPregnant);
    default: return {};
  }
}

QString ResultValue(DetailRecordReader& reader, const BreedingResultBlock& block, int32_t field) {
  const BreedingXrefRecord& r = block.result;
  switch (field) {
    case kBreedingResultBits.AFID_ANI: return Str(DamOf(reader, block).NAME);
    // The field is known but has no text to show, so its value is empty while its label still
    // appears.
    case kBreedingResultBits.FLAGS: return {};
    case kBreedingResultBits.DLVDATE: return LongDateText(reader, r.DLVDATE);
    case kBreedingResultBits.CONCPTNDATE: return LongDateText(reader, r.CONCPTNDATE);
    case kBreedingResultBits.HEAT1: return LongDateText(reader, r.HEAT1);
    case kBreedingResultBits.HEAT2: return LongDateText(reader, r.HEAT2);
    case kBreedingResultBits.HEAT3: return LongDateText(reader, r.HEAT3);
    case kBreedingResultBits.HEAT4: return LongDateText(reader, r.HEAT4);
    case kBreedingResultBits.HEAT5: return LongDateText(reader, r.HEAT5);
    case kBreedingResultBits.DLVTIME: return TimeText(r.DLVTIME);
    case kBreedingResultBits.CONCPTNTIME: return TimeText(r.CONCPTNTIME);
    case kBreedingResultBits.LOCATION: return Str(reader.location(r.LOCATION).NAME);
    case kBreedingResultBits.GESTATION: return GestationTripleText(r.GESTATION);
    // No stillborn shows as an empty cell, not as "0".
    case kBreedingResultBits.STILLBORN: return r.STILLBORN != 0 ? QString::number(r.STILLBORN) : QString();
    case kBreedingResultBits.COMMENTS: return Str(r.COMMENTS);
    case kBreedingResultBits.TYPE: return ResultTypeText(r.TYPE);
    case kTimestampField: return TimestampText(r.TIMESTAMP);
    default: return Unknown();
  }
}

// ---- Identifiers, alternate names, characteristics ----

QString CharacteristicLabel(DetailRecordReader& reader, const CharacteristicRecord& c, int32_t field) {
  // What a dimension measures is set per record: its AFID_DIM key points to a list entry whose
  // name becomes the label. A key of 0 skips the read, and an entry without a name falls back to
  // the numbered default label.
  const auto dimension = [&](RecordId type, TextId defaultText) {
    const QString name = type != 0 ? Str(reader.listEntry(type).NAME) : QString();
    return name.isEmpty() ? Text(defaultText) : name;
  };
  switch (field) {
    case kCharacteristicBits.DATE: return Text(kTextDate);
    case kCharacteristicBits.COMMENT: return Text(kTextComment);
    case kCharacteristicBits.WEIGHT: return Text(kTextWeight);
    case kCharacteristicBits.DIMENSION1: return dimension(c.AFID_DIM1, kTextDimension1);
    case kCharacteristicBits.DIMENSION2: return dimension(c.AFID_DIM2, kTextDimension2);
    case kCharacteristicBits.DIMENSION3: return dimension(c.AFID_DIM3, kTextDimension3);
    case kCharacteristicBits.DIMENSION4: return dimension(c.AFID_DIM4, kTextDimension4);
    case kCharacteristicBits.COLOR: return Text(kTextColor);
    case kCharacteristicBits.EYE: return Text(kTextEyeColor);
    case kCharacteristicBits.COAT: return Text(kTextCoat);
    case kCharacteristicBits.FIBER: return Text(kTextFiber);
    case kTimestampField: return Text(kTextLastUpdate);
    default: return Unknown();
  }
}

QString DimensionText(int32_t value) {
  char16_t text[64] = {};
  FormatDimensionValue(static_cast<uint32_t>(value), text, 64);
  return Str(text);
}

QString CharacteristicValue(DetailRecordReader& reader, const CharacteristicRecord& c, int32_t field) {
  switch (field) {
    case kCharacteristicBits.DATE: return LongDateText(reader, c.DATE);
    case kCharacteristicBits.COMMENT: return Str(c.COMMENT);
    case kCharacteristicBits.WEIGHT: return QuantityWords(c.WEIGHT);
    case kCharacteristicBits.DIMENSION1: return DimensionText(c.DIMENSION1);
    case kCharacteristicBits.DIMENSION2: return DimensionText(c.DIMENSION2);
    case kCharacteristicBits.DIMENSION3: return DimensionText(c.DIMENSION3);
    case kCharacteristicBits.DIMENSION4: return DimensionText(c.DIMENSION4);
    case kCharacteristicBits.COLOR: return Str(c.COLOR);
    case kCharacteristicBits.EYE: return Str(c.EYE);
    case kCharacteristicBits.COAT: return Str(c.COAT);
    case kCharacteristicBits.FIBER: return Str(c.FIBER);
    case kTimestampField: return TimestampText(c.TIMESTAMP);
    default: return Unknown();
  }
}

// In a pedigree row the field holds a relation, not a change bit. The dashes show the generation:
// none for the 2 parents, two for the 4 grandparents, four for the 8 great-grandparents. The last
// part of the relation decides the word, so kPedigreeDamSire, the dam's sire, is labelled as a
// grandsire and shares its label with kPedigreeSireSire.
QString PedigreeLabel(int32_t relation) {
  switch (relation) {
    case kPedigreeDam: return Text(kTextPedigreeDam);
    case kPedigreeSire: return Text(kTextPedigreeSire);
    case kPedigreeDamDam:
    case kPedigreeSireDam: return QStringLiteral("--") + Text(kTextPedigreeGrandDam);
    case kPedigreeDamSire:
    case kPedigreeSireSire: return QStringLiteral("--") + Text(kTextPedigreeGrandSire);
    case kPedigreeDamDamDam:
    case kPedigreeDamSireDam:
    case kPedigreeSireDamDam:
    case kPedigreeSireSireDam: return QStringLiteral("----") + Text(kTextPedigreeGGDam);
    case kPedigreeDamDamSire:
    case kPedigreeDamSireSire:
    case kPedigreeSireDamSire:
    case kPedigreeSireSireSire: return QStringLiteral("----") + Text(kTextPedigreeGGSire);
    default: return Unknown();
  }
}

// ---- Rows of a record's fields ----

// Whether the row's field carries the pending marker: only the rows of the record the
// Details-1 row stands for can be edited (for a breeding result, only where the animal
// is its dam).
bool IsPendingRow(const DetailsEditState& edits, const ListNode& node) {
  // This test looks at the field bit alone. The bits belong to the columns of one table, and a row
  // of another table in the same list may use the same bit for a different column, so the kind has
  // to be checked as well.
  if (!IsDetailRowPending(edits, node)) return false;
  // The Details-1 row is followed through its pointer here, so the pointer must be null or point
  // to a living row whenever a cell text is asked for.
  const int16_t current = edits.CurrentDetails1Row ? edits.CurrentDetails1Row->kind : 0;
  switch (node.kind) {
    case kRowAnimal:
    case kRowEvent:
    case kRowIdentifier:
    case kRowAltName:
    case kRowCharacteristic: return true;
    // Breeding rows also stand above those of a result when Details-1 shows a breeding result. The
    // pending bits then refer to the result, so the breeding rows stay unmarked.
    case kRowBreeding: return current == kRowBreeding;
    case kRowBreedingResult: {
      const auto* block = node.recordAs<BreedingResultBlock>();
      // The row's key is the animal it was listed for. Where that is not the result's dam, the row
      // carries no marker even though its bit is pending.
      return current == kRowBreedingResult && block && node.key == block->result.AFID_ANI;
    }
    default: return false;
  }
}

// Animal, event and identifier labels follow from the field alone. Breeding, result and
// characteristic labels also depend on values in the record, so a row without a record of the
// expected type gets an empty label.
QString FieldLabel(DetailRecordReader& reader, const ListNode& node) {
  switch (node.kind) {
    case kRowAnimal: return AnimalLabel(node.field);
    case kRowEvent: return EventLabel(node.field);
    case kRowBreeding:
      if (const auto* b = node.recordAs<BreedingRecord>()) return BreedingLabel(reader, *b, node.field);
      return {};
    case kRowBreedingResult:
      if (const auto* block = node.recordAs<BreedingResultBlock>()) return ResultLabel(reader, *block, node.field);
      return {};
    case kRowIdentifier:
      switch (node.field) {
        case kIdentifierBits.IDVVALUE: return Text(kTextValue);
        case kIdentifierBits.COMMENT: return Text(kTextComment);
        case kTimestampField: return Text(kTextLastUpdate);
        default: return Unknown();
      }
    case kRowAltName:
      switch (node.field) {
        case kAltNameBits.NMVVALUE: return Text(kTextValue);
        case kTimestampField: return Text(kTextLastUpdate);
        default: return Unknown();
      }
    case kRowCharacteristic:
      if (const auto* c = node.recordAs<CharacteristicRecord>()) return CharacteristicLabel(reader, *c, node.field);
      return {};
    case kRowEventLink: return node.field == kEventXrefBits.AFID_CLP ? Text(kTextClipboard) : Unknown();
    case kRowContact:
      if (node.field != kContactBits.NAME) return Unknown();
      // The label comes from the row's block, because the same kind and field serve contacts in
      // different roles.
      if (const auto* contact = node.recordAs<ContactBlock>()) return Str(contact->label);
      return {};
    case kRowOffspring: {
      if (node.field != kAnimalBits.NAME) return Unknown();
      // The number is added here because Details2ListText puts it only before rows of kind
      // kRowBreedingResult. An animal born of the second result thus reads "[2] " and the
      // offspring word, in step with that result's own rows.
      QString label = node.resultNumber != 0 ? QStringLiteral("[%1] ").arg(node.resultNumber) : QString();
      return label + Text(kTextOffspring);
    }
    case kRowPedigree: return PedigreeLabel(node.field);
    default: return {};
  }
}

// For a known field, a row without a record of the expected type gives an empty text. Events,
// breedings and amounts get the whole node as well where they need more than the record, such as
// the second block.
QString FieldValue(DetailRecordReader& reader, const ListNode& node) {
  switch (node.kind) {
    case kRowAnimal:
      if (const auto* a = node.recordAs<AnimalRecord>()) return AnimalValue(reader, *a, node.field);
      return {};
    case kRowEvent:
      if (const auto* e = node.recordAs<EventRecord>()) return EventValue(reader, node, *e, node.field);
      return {};
    case kRowBreeding:
      if (const auto* b = node.recordAs<BreedingRecord>()) return BreedingValue(reader, node, *b, node.field);
      return {};
    case kRowBreedingResult:
      if (const auto* block = node.recordAs<BreedingResultBlock>()) return ResultValue(reader, *block, node.field);
      return {};
    case kRowIdentifier:
      if (const auto* id = node.recordAs<IdentifierRecord>()) {
        switch (node.field) {
          case kIdentifierBits.IDVVALUE: return Str(id->IDVVALUE);
          case kIdentifierBits.COMMENT: return Str(id->COMMENT);
          case kTimestampField: return TimestampText(id->TIMESTAMP);
          default: return Unknown();
        }
      }
      return {};
    case kRowAltName:
      if (const auto* name = node.recordAs<AltNameRecord>()) {
        switch (node.field) {
          case kAltNameBits.NMVVALUE: return Str(name->NMVVALUE);
          case kTimestampField: return TimestampText(name->TIMESTAMP);
          default: return Unknown();
        }
      }
      return {};
    case kRowCharacteristic:
      if (const auto* c = node.recordAs<CharacteristicRecord>()) return CharacteristicValue(reader, *c, node.field);
      return {};
    case kRowEventLink:
      if (node.field != kEventXrefBits.AFID_CLP) return Unknown();
      if (const auto* link = node.recordAs<EventXrefRecord>())
        return Str(reader.clipboardEntry(link->AFID_CLP).NAME).trimmed();
      return {};
    case kRowContact:
      if (node.field != kContactBits.NAME) return Unknown();
      if (const auto* contact = node.recordAs<ContactBlock>()) return Str(contact->contact.NAME);
      return {};
    case kRowOffspring:
      if (node.field != kAnimalBits.NAME) return Unknown();
      // Both kinds show the name from an animal record. The field test above must stay with
      // offspring rows only, since a pedigree row's field is its relation and would fail it.
      [[fallthrough]];
    case kRowPedigree:
      if (const auto* animal = node.recordAs<AnimalRecord>()) return Str(animal->NAME);
      return {};
    default: return {};
  }
}

// ---- Milking and egg records ----

QString RecordDateAndTime(DetailRecordReader& reader, const char16_t* date, int32_t time) {
  // A time of 0 leaves the date standing alone, without a trailing blank.
  QString text = FormatStoredDate(Str(date), reader.dateFlags());
  if (time != 0) text += u' ' + FormatTime(time);
  return text;
}

// The columns are those of the milking sub-set: date with time, then quantity. A column beyond
// them is empty.
QString MilkingText(DetailRecordReader& reader, const MilkingRecord& m, int column) {
  switch (column) {
    case 0: return RecordDateAndTime(reader, m.DATE, m.TIME);
    case 1: {
      char16_t text[128] = {};
      FormatQuantity(static_cast<uint32_t>(m.QUANTITY), text, 128, 1);
      return Str(text);
    }
    default: return {};
  }
}

// The columns are those of the egg sub-set: date with time, count, size and weight.
QString EggText(DetailRecordReader& reader, const EggRecord& e, int column) {
  switch (column) {
    case 0: return RecordDateAndTime(reader, e.DATE, e.TIME);
    case 1: return QString::number(EggCount(e));
    case 2: {
      // A farm with its own size names shows them; the others the names of their scheme.
      const EggSettings& settings = reader.eggSettings();
      // SIZE counts from 1 and the name array from 0, so SIZE 1 reads customNames[0]. The range
      // tests must stay before the array access, as they keep a SIZE of 0 or one above
      // kEggSizeClasses from reaching it. A size without a custom name falls through to the
      // scheme's own text.
      if (settings.scheme == kEggRegionCustom && e.SIZE >= 1 && e.SIZE <= kEggSizeClasses &&
          settings.customNames[e.SIZE - 1][0] != 0)
        return Str(settings.customNames[e.SIZE - 1]);
      // Cut to 127 characters, the longest text that the 128-character buffers of the neighbouring
      // columns hold beside their terminator.
      return EggSizeClassText(settings.scheme, settings.grams, settings.includeWeight, e.SIZE, 1).left(127);
    }
    case 3: {
      char16_t text[128] = {};
      FormatDecimalWeight(static_cast<uint32_t>(e.WEIGHT), text, 128, 1);
      return Str(text);
    }
    default: return {};
  }
}

}  // namespace

// The three numbers are packed in decimal as minimum * 1000000 + average * 1000 + maximum, so
// average and maximum can each be at most 999. For example, 60063067 splits into 60, 63 and 67 and
// gives "60/63/67". A packed value of 0 means none recorded.
QString GestationTripleText(int32_t triple) {
  if (triple == 0) return {};
  const int minimum = triple / 1000000;
  const int average = triple / 1000 % 1000;
  const int maximum = triple % 1000;
  // An average on its own is shown as a single number: 21000 gives "21". As soon as one limit is
  // set all three appear, so 60063000 gives "60/63/0".
  if (minimum == 0 && maximum == 0) return QString::number(average);
  return QStringLiteral("%1/%2/%3").arg(minimum).arg(average).arg(maximum);
}

QString Details2ListText(DetailRecordReader& reader, const DetailsEditState& edits, const ListNode* node, int column) {
  if (!node) return {};
  // Must come before the label and value switch: these rows stand for whole records, and their
  // column numbers mean something else than label and value.
  if (node->kind == kRowMilking) {
    const auto* block = node->recordAs<MilkingBlock>();
    return block ? MilkingText(reader, block->milking, column) : QString();
  }
  if (node->kind == kRowEggs) {
    const auto* block = node->recordAs<EggBlock>();
    return block ? EggText(reader, block->egg, column) : QString();
  }
  switch (column) {
    case 0: {
      QString label = IsPendingRow(edits, *node) ? QStringLiteral("-> ") : QString();
      // Number 0 is used when the list shows a single result, which needs no telling apart. Rows
      // listed under a breeding carry 1 and up, so the type row of the third result begins with
      // "[3] ". The pending marker, if there is one, stands before the number.
      if (node->kind == kRowBreedingResult && node->resultNumber != 0)
        label += QStringLiteral("[%1] ").arg(node->resultNumber);
      return label + FieldLabel(reader, *node);
    }
    case 1: return FieldValue(reader, *node);
    default: return {};
  }
}

int Details2ListGetText(DetailRecordReader& reader, const DetailsEditState& edits, const ListNode* node, int column,
                        char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 1;
  // Cleared first, so the caller has a terminated empty string whatever the copy does. The answer
  // is 1 in every case, even without a usable buffer.
  buffer[0] = 0;
  CopyToBuffer(Details2ListText(reader, edits, node, column), buffer, capacity);
  return 1;
}

// The installed function holds its own share of the reader, which therefore lives as long as the
// list keeps the function. Whatever `edits` refers to is not kept alive this way and must last as
// long itself.
void SetDetails2ListTexts(RecordListView* list, std::shared_ptr<DetailRecordReader> reader,
                          std::function<DetailsEditState()> edits) {
  list->records()->setTextFunction([reader, edits](const void* record, int column) {
    // Asked anew for each cell, so the pending markers follow the editing without the function
    // being installed again. Without an `edits` function the default state applies, in which
    // nothing is pending.
    const DetailsEditState state = edits ? edits() : DetailsEditState{};
    // The list hands its records over untyped, so it may hold nothing but ListNode records while
    // this function is installed.
    return Details2ListText(*reader, state, static_cast<const ListNode*>(record), column);
  });
}
