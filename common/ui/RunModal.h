// The one way a dialog opens another modally. Tests install a hook: the dialog is then
// shown non-modally, handed to the hook to be driven, and ended with its result.
#pragma once

#include <functional>

class QDialog;

// Runs `dialog` modally and returns its result (the value given to done()).
int RunModal(QDialog& dialog);

// The hook drives the shown dialog and ends it with done(result); a dialog the hook
// leaves open is rejected (result 0).
using RunModalHook = std::function<void(QDialog&)>;
void SetRunModalHook(RunModalHook hook);
