// Inserting the field rows of one record into the second details list.
#pragma once

#include "details/DetailNodes.h"

// A number or key that is not 0, or a text that is not empty.
inline bool Present(int32_t value) { return value != 0; }
inline bool Present(const char16_t* text) { return text && text[0] != 0; }

// Inserts rows that copy `base` (kind, key, blocks, result number) with their own field,
// from a position on.
class DetailRowWriter {
 public:
  DetailRowWriter(RecordListView* list, int position, ListNode base, bool hideEmpty)
      : list_(list), position_(position), base_(std::move(base)), hideEmpty_(hideEmpty) {}

  void when(int32_t field, bool condition) {
    if (condition) insert(field);
  }
  void always(int32_t field) { insert(field); }
  // Listed when present or while empty fields are shown.
  void orShown(int32_t field, bool present) { when(field, present || !hideEmpty_); }
  // A field the record's type may lack: listed when the type has it and it is present or
  // empty fields are shown.
  void optional(int32_t field, bool typeHasField, bool present) { when(field, typeHasField && (present || !hideEmpty_)); }
  void insert(int32_t field) {
    ListNode node = base_;
    node.field = field;
    InsertDetailRow(list_, position_++, node);
  }

  int position() const { return position_; }
  void moveTo(int position) { position_ = position; }
  bool hideEmpty() const { return hideEmpty_; }
  ListNode& base() { return base_; }

 private:
  RecordListView* list_;
  int position_;
  ListNode base_;
  bool hideEmpty_;
};

// What the in-place editing of the second details list keeps between the user's steps.
struct DetailsEditState {
  // The Details-1 row whose record the second list shows; its record copy holds the
  // stored values of an animal, breeding or breeding result.
  const ListNode* CurrentDetails1Row = nullptr;
  // True while a cell editor is open.
  bool CellEditOpen = false;
  // The change bits of the fields edited in place and not yet saved; a row whose field
  // bit is among them is pending.
  uint32_t PendingFieldBits = 0;
};

// Whether the field a Details-2 row shows is edited and not yet saved.
inline bool IsDetailRowPending(const DetailsEditState& state, const ListNode& row) {
  return row.field != kTimestampField && (uint32_t(row.field) & state.PendingFieldBits) != 0;
}
