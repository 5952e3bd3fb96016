// Shows a rules table's refusal on the control of the refused field.
#pragma once

#include "db/FieldRefusal.h"
#include "ui/prompts/Prompt.h"

#include <cstdint>
#include <initializer_list>

class QWidget;

// The control that shows one field of a rules table, and how ShowFieldError gives it
// the focus back.
struct FieldControl {
  template <class Field>
  FieldControl(Field field, QWidget* control, int kind)
      : field(static_cast<int32_t>(field)), control(control), kind(kind) {}
  int32_t field;
  QWidget* control;
  int kind;
};

// Shows the refusal once, over `owner`, on the control of its field.
inline void ShowRefusal(QWidget* owner, const FieldRefusal& refused, std::initializer_list<FieldControl> controls) {
  for (const FieldControl& each : controls)
    if (each.field == refused.field) ShowFieldError(owner, each.control, each.kind, refused.title, refused.message);
}
