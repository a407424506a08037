#include "picturedecoder.h"

#include "intervals.h"
#include "knownimagereader.h"
#include "picturecache.h"

#include <QMutex>
#include <QPointer>
#include <QThreadPool>

namespace {

struct Decoding
{
    RosterPicture picture;
    QImage image;
};

// One decoding thread, kept between the roster's refreshes and the activity pictures' loads
// (the global pool's threads end after 30 s idle, so each load would start one again). It
// waits without waking while there is nothing to decode.
class DecodingThread : public QThreadPool
{
public:
    DecodingThread()
    {
        setMaxThreadCount(1);
        setExpiryTimeout(Intervals::ActivityPictures + Intervals::RosterRefresh / 2);
    }
};

Q_GLOBAL_STATIC(DecodingThread, decodingThread)

} // namespace

// Where a decoding task hands its result back; cleared when the decoder goes.
struct PictureDecoder::Return
{
    QMutex mutex;
    PictureDecoder *decoder = nullptr;
};

PictureDecoder::PictureDecoder(QObject *parent)
    : QObject(parent)
    , m_return(std::make_shared<Return>())
{
    m_return->decoder = this;
}

PictureDecoder::~PictureDecoder()
{
    QMutexLocker lock(&m_return->mutex);
    m_return->decoder = nullptr;
}

void PictureDecoder::Start(int ticket, const QByteArray &bytes, const QSize &drawn, qreal ratio)
{
    Start({ Job { ticket, bytes, drawn, ratio } });
}

void PictureDecoder::Start(const QList<Job> &jobs)
{
    if (jobs.isEmpty())
        return;
    std::shared_ptr<Return> back = m_return;
    decodingThread()->start([back, jobs] {
        QList<QPair<int, Decoding>> results;
        for (const Job &job : jobs) {
            Decoding result;
            result.picture = Compact(job.bytes, job.drawn, job.ratio);
            result.image = result.picture.Decode();
            if (result.image.isNull())
                result.picture = RosterPicture();
            else if (result.picture.Encoded().size() > result.image.sizeInBytes())
                result.picture = RosterPicture::FromImage(result.image);
            results.append({ job.ticket, result });
        }
        // One queued call back; a call still queued when the decoder goes is dropped with it.
        QMutexLocker lock(&back->mutex);
        PictureDecoder *decoder = back->decoder;
        if (!decoder)
            return;
        QMetaObject::invokeMethod(
            decoder,
            [decoder, results] {
                QPointer<PictureDecoder> alive(decoder);
                for (const auto &result : results) {
                    // A picture decoded before hands out its kept copy, so that equal pictures
                    // share one.
                    PictureCache &cache = PictureCache::Instance();
                    const Decoding &decoded = result.second;
                    if (!cache.Contains(decoded.picture))
                        cache.Insert(decoded.picture, QPixmap::fromImage(decoded.image));
                    emit decoder->Decoded(result.first, cache.Pixmap(decoded.picture));
                    if (!alive)
                        return;
                }
            },
            Qt::QueuedConnection);
    });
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
    KnownImageReader known(bytes, "png");
    const QSize source = known.Reader().size();
    const QSize kept = KeptSize(source, drawn, ratio);
    return RosterPicture::FromEncoded(bytes, kept, kept != source ? ratio : 1.0);
}

QImage PictureDecoder::Decode(const QByteArray &bytes, const QSize &drawn, qreal ratio)
{
    return Compact(bytes, drawn, ratio).Decode();
}
