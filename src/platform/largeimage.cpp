#include "largeimage.h"

#include <QLoggingCategory>

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

namespace {

struct Mapping
{
    void *start;
    size_t length;
};

void Unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

} // namespace

QImage LargeImage::Create(const QSize &size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth <= 0)
        return QImage(size, format);
    // QImage lines are 32-bit aligned.
    const size_t stride = (size_t(size.width()) * size_t(depth) + 31) / 32 * 4;
    const size_t bytes = stride * size_t(size.height());
    if (bytes < HugePageBytes || stride > size_t(INT32_MAX))
        return QImage(size, format);
    const size_t length = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    // One huge page more than needed, so that an aligned start can be cut out of it.
    void *raw = mmap(nullptr, length + HugePageBytes, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        qCDebug(lcCapture) << "No mapping of" << bytes << "bytes for an image";
        return QImage(size, format);
    }
    const auto first = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (first + HugePageBytes - 1) & ~uintptr_t(HugePageBytes - 1);
    if (start > first)
        munmap(raw, start - first);
    const size_t tail = first + length + HugePageBytes - (start + length);
    if (tail > 0)
        munmap(reinterpret_cast<void *>(start + length), tail);
    auto *mapping = new Mapping { reinterpret_cast<void *>(start), length };
    // Without huge pages for this process the mapping still serves, on 4 KiB pages.
    if (madvise(mapping->start, length, MADV_HUGEPAGE) != 0)
        qCDebug(lcCapture) << "No huge pages for an image:" << strerror(errno);
    QImage image(static_cast<uchar *>(mapping->start), size.width(), size.height(), int(stride),
        format, Unmap, mapping);
    if (image.isNull())
        Unmap(mapping);
    return image;
}
