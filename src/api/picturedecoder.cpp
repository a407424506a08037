#include "picturedecoder.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent>

PictureDecoder::PictureDecoder(QObject *parent)
    : QObject(parent)
{ }

void PictureDecoder::Start(int ticket, const QByteArray &bytes, const QSize &drawn, qreal ratio)
{
    // The watcher is a child: destroying the decoder drops a result still on its way.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, ticket] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        emit Decoded(ticket, QPixmap::fromImage(image));
    });
    watcher->setFuture(QtConcurrent::run(&PictureDecoder::Decode, bytes, drawn, ratio));
}

QSize PictureDecoder::KeptSize(const QSize &source, const QSize &drawn, qreal ratio)
{
    const QSize target = drawn * ratio;
    if (!source.isValid()
        || (source.width() <= target.width() && source.height() <= target.height()))
        return source;
    return target;
}

QImage PictureDecoder::Decode(const QByteArray &bytes, const QSize &drawn, qreal ratio)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    const QSize source = reader.size();
    const QSize kept = KeptSize(source, drawn, ratio);
    if (kept != source)
        reader.setScaledSize(kept);
    QImage image = reader.read();
    if (kept != source && !image.isNull())
        image.setDevicePixelRatio(ratio);
    return image;
}
