#include "picturedecoder.h"

#include "picturecache.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent>

namespace {

struct Decoding
{
    RosterPicture picture;
    QImage image;
};

} // namespace

PictureDecoder::PictureDecoder(QObject *parent)
    : QObject(parent)
{ }

void PictureDecoder::Start(int ticket, const QByteArray &bytes, const QSize &drawn, qreal ratio)
{
    // The watcher is a child: destroying the decoder drops a result still on its way.
    auto *watcher = new QFutureWatcher<Decoding>(this);
    connect(watcher, &QFutureWatcher<Decoding>::finished, this, [this, watcher, ticket] {
        const Decoding result = watcher->result();
        watcher->deleteLater();
        // A picture decoded before hands out its kept copy, so that equal pictures share one.
        PictureCache &cache = PictureCache::Instance();
        if (!cache.Contains(result.picture))
            cache.Insert(result.picture, QPixmap::fromImage(result.image));
        emit Decoded(ticket, cache.Pixmap(result.picture));
    });
    watcher->setFuture(QtConcurrent::run([bytes, drawn, ratio] {
        Decoding result;
        result.picture = Compact(bytes, drawn, ratio);
        result.image = result.picture.Decode();
        if (result.image.isNull())
            result.picture = RosterPicture();
        else if (result.picture.Encoded().size() > result.image.sizeInBytes())
            result.picture = RosterPicture::FromImage(result.image);
        return result;
    }));
}

QSize PictureDecoder::KeptSize(const QSize &source, const QSize &drawn, qreal ratio)
{
    const QSize target = drawn * ratio;
    if (!source.isValid()
        || (source.width() <= target.width() && source.height() <= target.height()))
        return source;
    return target;
}

RosterPicture PictureDecoder::Compact(const QByteArray &bytes, const QSize &drawn, qreal ratio)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    const QSize source = reader.size();
    const QSize kept = KeptSize(source, drawn, ratio);
    return RosterPicture::FromEncoded(bytes, kept, kept != source ? ratio : 1.0);
}

QImage PictureDecoder::Decode(const QByteArray &bytes, const QSize &drawn, qreal ratio)
{
    return Compact(bytes, drawn, ratio).Decode();
}
