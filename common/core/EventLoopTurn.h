// Counts the turns of the main thread's running event loop, so that a check that only
// needs doing once per turn (has another program changed a shared file?) can be skipped
// when it was already done in the same turn.
#pragma once

#include <cstdint>

// The number of the main thread's current event-loop turn; 0 when the caller is not on
// the main thread or no event loop is running there, in which case every check must
// be done.
uint64_t CurrentEventLoopTurn();
