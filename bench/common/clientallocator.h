#pragma once

#include <malloc.h>

// The allocator settings of the client's main(), for benchmarks that run the client in their
// own process.
inline void ConfigureClientAllocator()
{
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}
