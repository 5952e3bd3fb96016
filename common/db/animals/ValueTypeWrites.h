// Writing the types of the values animals hold, name types and identifier types: a type
// is saved under a name no other type of its kind has, and the types of a kind are read
// for their list.
#pragma once

#include "db/DbError.h"
#include "db/records/AnimalRecords.h"
#include "TWACODBC.h"

#include <cstdint>
#include <functional>

// What saving a type answers besides a database failure: the name belongs to another
// type (`nameTaken`), or the type renamed was deleted meanwhile (`gone`); nothing is
// written in either case.
struct TypeSaveResult {
  DbResult result;
  bool nameTaken = false;
  bool gone = false;

  bool saved() const { return result && !nameTaken && !gone; }
};

// Saves `record` (a new type when its key is 0) under `name` with `flags`: a stored type
// of that name is taken over (its name and flags written when they differ), else the
// type is renamed, or inserted under a fresh key. On success `record` holds the key,
// name and flags saved; on any other answer it is as given.
TypeSaveResult SaveValueType(DbHandle database, NameTypeRecord& record, const char16_t* name, int32_t flags);
TypeSaveResult SaveValueType(DbHandle database, IdTypeRecord& record, const char16_t* name, int32_t flags);

// Hands every stored type of the kind to `take`, in the order read. Success, or the
// failure (logged once).
DbResult ReadValueTypes(DbHandle database, const std::function<void(const NameTypeRecord&)>& take);
DbResult ReadValueTypes(DbHandle database, const std::function<void(const IdTypeRecord&)>& take);
