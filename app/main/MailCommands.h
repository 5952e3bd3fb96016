// The main window's e-mail: its e-mail button (the e-mail manager) and the composer that
// every list, query and report mails through.
#pragma once

class QWidget;

bool IsMailCommand(int commandId);
// Runs the e-mail button's command; false for any other command.
bool RunMailCommand(QWidget* window, int commandId);

// Makes the e-mail editor the composer of the whole program (ui/ListExport.h), on the
// open farm's contacts; RemoveEmailComposer takes it away again.
void InstallEmailComposer();
void RemoveEmailComposer();
