// The heap a program's window is built on, made ready while the window is built.
#pragma once

#include <cstddef>

// Grows the heap by `bytes` and has a helper thread fault the new pages in, so that the
// allocations of the calling thread that follow (a window's backing store, list rows)
// land on pages already present. Call once, early in main, before the window is made.
void PrefaultStartupHeap(std::size_t bytes);
