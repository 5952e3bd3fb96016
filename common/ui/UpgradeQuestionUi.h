// Installs the schema upgrade's question (create reminders?) as a Yes/No box of the
// user-interface layer; safe when the upgrade runs on the start-up worker.
#pragma once

void InstallUpgradeQuestion();
