// The field blocks of a report: the label/value tables that show one animal, event,
// characteristics record, contact, medical-inventory item, medication or event type.
// Each writes its rows in order, each row under its own condition (empty fields only
// with the report's Unpopulated Fields switch), links to the anchors of what it refers
// to when that list is part of the report, and marks what it refers to as used.
#pragma once

#include "db/reports/ReportWriter.h"
#include "db/records/AnimalRecords.h"
#include "db/records/ContactRecords.h"
#include "db/records/EventRecords.h"
#include <QString>

// The rows of an animal, inside the table its caller opens.
void WriteAnimalFieldBlock(ReportWriter& report, const AnimalRecord& animal);
// An event of `animal`, in a block of its own.
void WriteEventFieldBlock(ReportWriter& report, const EventRecord& event, RecordId animal);
void WriteCharacteristicsFieldBlock(ReportWriter& report, const CharacteristicRecord& record);
// The blocks of the reference lists, each with its divider.
void WriteContactFieldBlock(ReportWriter& report, const ContactRecord& contact);
void WriteMedInventoryFieldBlock(ReportWriter& report, const MedInventoryRecord& item);
void WriteMedicationFieldBlock(ReportWriter& report, const MedicationRecord& medication);
void WriteEventTypeFieldBlock(ReportWriter& report, const EventTypeRecord& type);

// "Male", "Female" or "Unknown", with " (Neutered)", " (Spayed)" or " (Fixed)" for a
// fixed animal.
QString ReportGenderText(int16_t gender, int32_t flags);
// A GestationTriple as "min/avg/max", the average alone, or nothing.
QString ReportTripleText(int32_t triple);
