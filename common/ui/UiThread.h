// Runs work on the user-interface thread: at once when called there, otherwise
// handed over and waited for. Workers use it for what they must show.
#pragma once

#include <functional>

void RunOnUiThread(const std::function<void()>& work);
bool IsUiThread();
