/*
 * A picture is held as bytes plus format, pixel size and ratio: either encoded PNG, decoded by the
 * reader when the format is Format_Invalid, or zlib-compressed raw scanlines. Its key is a SHA-1
 * of the bytes followed by format, size and ratio. Pixmap and the QPixmap constructor go through
 * PictureCache, so decoding happens only on a miss and a pixmap the cache handed out maps back to
 * its picture without being stored again.
 */
#include "rosterpicture.h"

#include "knownimagereader.h"
#include "picturecache.h"

#include <QCryptographicHash>
#include <QDataStream>

#include <cstring>

namespace {

void RegisterConversions()
{
    qRegisterMetaType<RosterPicture>();
    QMetaType::registerEqualsComparator<RosterPicture>();
    // Row data holding either kind reads as either kind.
    QMetaType::registerConverter<RosterPicture, QPixmap>(&RosterPicture::Pixmap);
    QMetaType::registerConverter<QPixmap, RosterPicture>();
}
Q_CONSTRUCTOR_FUNCTION(RegisterConversions)

QByteArray MakeKey(const QByteArray &bytes, QImage::Format format, const QSize &pixels, qreal ratio)
{
    QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    QDataStream out(&key, QIODevice::Append);
    // Appending format, size and ratio keeps the same bytes at two sizes or ratios from sharing
    // one key.
    out << qint32(format) << pixels << ratio;
    return key;
}

} // namespace

RosterPicture::RosterPicture(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    PictureCache &cache = PictureCache::Instance();
    *this = cache.PictureOf(pixmap);
    // A pixmap the cache does not know is stored from its pixels, and the pixmap itself is cached
    // under the new key.
    if (isNull()) {
        *this = FromImage(pixmap.toImage());
        cache.Insert(*this, pixmap); // decoded already
    }
}

RosterPicture::~RosterPicture() = default;

RosterPicture RosterPicture::Make(Data *data)
{
    data->key = MakeKey(data->bytes, data->format, data->pixels, data->ratio);
    RosterPicture picture;
    picture.d = data;
    return picture;
}

RosterPicture RosterPicture::FromEncoded(const QByteArray &png, const QSize &pixels, qreal ratio)
{
    if (pixels.isEmpty())
        return {};
    auto *data = new Data;
    // Its own tight copy: the bytes may be a slice of a larger buffer.
    data->bytes = QByteArray(png.constData(), png.size());
    data->pixels = pixels;
    data->ratio = ratio;
    return Make(data);
}

RosterPicture RosterPicture::FromImage(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray raw;
    raw.reserve(image.width() * image.height() * image.depth() / 8);
    // Only width*depth/8 bytes per line are kept, dropping any row padding; a 40-pixel line at 32
    // bits keeps 160 bytes.
    const int lineBytes = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y)
        raw.append(reinterpret_cast<const char *>(image.constScanLine(y)), lineBytes);
    auto *data = new Data;
    data->bytes = qCompress(raw);
    data->bytes.squeeze();
    data->format = image.format();
    data->pixels = image.size();
    data->ratio = image.devicePixelRatio();
    return Make(data);
}

QPixmap RosterPicture::Pixmap() const
{
    return PictureCache::Instance().Pixmap(*this);
}

QImage RosterPicture::Decode() const
{
    if (!d)
        return {};
    QImage image;
    if (d->format == QImage::Format_Invalid) {
        KnownImageReader known(d->bytes, "png");
        QImageReader &reader = known.Reader();
        // Scales while reading only when the file's own size differs from the stored pixel size.
        if (reader.size() != d->pixels)
            reader.setScaledSize(d->pixels);
        image = reader.read();
    } else {
        const QByteArray raw = qUncompress(d->bytes);
        image = QImage(d->pixels, d->format);
        const int lineBytes = image.width() * image.depth() / 8;
        // The uncompressed length must match the pixels exactly, e.g. 40x40 at 32 bits needs 6400
        // bytes; qUncompress returns empty on bad input, which fails this check.
        if (image.isNull() || raw.size() != lineBytes * image.height())
            return {};
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), raw.constData() + y * lineBytes, size_t(lineBytes));
    }
    if (!image.isNull())
        image.setDevicePixelRatio(d->ratio);
    return image;
}
