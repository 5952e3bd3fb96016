// The heap a program's window is built on, made ready while the window is built, and
// the pages of what a refill freed given back.
#pragma once

#include <cstddef>

// Grows the heap by `bytes` and has a helper thread fault the new pages in, so that the
// allocations of the calling thread that follow (a window's backing store, list rows)
// land on pages already present. Call once, early in main, before the window is made.
void PrefaultStartupHeap(std::size_t bytes);

// Gives the system back the pages of what the program has freed. Called once a refill
// has let the listed rows go and before the next rows are read: the rows and what reading
// them leaves between them come back where the last refill had them, and the program
// stays at the size it opened with however often it refills.
void ReturnFreedPages();
// The same after a run of `rows` rows, or nothing when they were few: giving pages back
// walks the whole heap, which costs more than the little a small run frees.
void ReturnFreedPagesOf(std::size_t rows);
