// Shows the database layer's error boxes through MessageBox, on the user-interface
// thread. Each program installs it once at start.
#pragma once

void InstallDbErrorBox();
