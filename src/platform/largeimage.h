#pragma once

#include <QImage>

// Images of a whole desktop: their pixels are mapped on their own, 2 MiB aligned and marked for
// huge pages before the first write, so that filling a 4K picture takes a few page faults instead
// of one per 4 KiB. The mapping goes with the last copy of the image.
class LargeImage
{
public:
    // An image of `size` and `format` (uninitialised pixels); smaller than one huge page, or
    // when the mapping fails, an ordinary image. Null when even that cannot be allocated.
    static QImage Create(const QSize &size, QImage::Format format);

    static constexpr size_t HugePageBytes = size_t(2) << 20;
};
