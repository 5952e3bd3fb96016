// The programs' own icon, drawn for them as an SVG that is built into the programs and
// installed beside their desktop files.
#pragma once

#include <QIcon>

// The icon at the sizes window managers and task bars ask for.
QIcon ProgramIcon();
// Gives every window of the running program the icon.
void SetProgramIcon();
