// A text buffer that grows as texts are appended: the buffer comes from the utility
// library's heap and belongs to the caller, who frees it with fnTWACMisc_Free.
#pragma once

// Appends `text` to *buffer (or, with `append` 0, replaces its content), allocating
// 4096 characters when *buffer is null and growing it in steps of 4096 characters
// when the text does not fit; *buffer and *capacity (in characters) are updated.
// Returns 1, or 0 when memory ran out (the buffer is then unchanged).
int AppendGrowingText(const char16_t* text, char16_t** buffer, int* capacity, int append);
