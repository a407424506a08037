#include "freememory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void MapPagesNow(void *data, size_t bytes, bool forWriting)
{
#if defined(__linux__) && defined(MADV_POPULATE_READ) && defined(MADV_POPULATE_WRITE)
    static const auto pageBytes = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<uintptr_t>(data) + pageBytes - 1) & ~(pageBytes - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(pageBytes - 1);
    // Older kernels refuse the advice: the pages then come one fault at a time, as before.
    if (end > start) {
        madvise(reinterpret_cast<void *>(start), end - start,
            forWriting ? MADV_POPULATE_WRITE : MADV_POPULATE_READ);
    }
#else
    (void)data;
    (void)bytes;
    (void)forWriting;
#endif
}
