// The box that tells the user a change of settings was not saved, naming the file the
// system refused and its reason.
#pragma once

#include "core/settings/Registry.h"

#include <cstdint>

class QWidget;

// Shows it for this thread's last change of settings, which answered `status`.
void ShowSettingsNotSaved(QWidget* parent, int32_t status = ERROR_REGISTRY_IO_FAILED);
