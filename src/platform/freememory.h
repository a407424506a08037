#pragma once

// Gives the pages that the allocator holds free back to the system, so that memory freed after
// a peak (a roster answer, a connection's buffers) stops counting as the program's own. Costs a
// walk over the allocator's free lists; a no-op where the allocator offers no such call.
void ReturnFreeMemory();
