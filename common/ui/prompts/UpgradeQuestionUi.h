// The schema upgrade's question (create reminders?) as a Yes/No box owned by `window`;
// safe when the upgrade runs on the start-up worker.
#pragma once

#include "db/farm/SchemaUpgrade.h"

class QWidget;

UpgradeQuestion UpgradeQuestionBox(QWidget* window);
