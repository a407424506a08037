#pragma once

#include <cstddef>

// Gives the pages that the allocator holds free back to the system, so that memory freed after
// a peak (a roster answer, a connection's buffers) stops counting as the program's own. Costs a
// walk over the allocator's free lists; a no-op where the allocator offers no such call.
void ReturnFreeMemory();

// Maps the pages wholly inside [data, data + bytes) in one call, instead of one page fault each
// at their first touch (a fault costs over 10 us on virtual machines with shadow paging);
// `forWriting` for pages about to be written. A no-op where the system offers no such call.
void MapPagesNow(void *data, size_t bytes, bool forWriting);
