#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>

#include <memory>

#include "rosterpicture.h"

// Decodes PNG pictures on a worker thread at the size they are drawn, so that neither the
// decoding nor a full-size copy costs the GUI thread anything. Each result comes back on the
// decoder's own thread through Decoded with the ticket it was started with, as a pixmap of
// PictureCache (so that it converts to its RosterPicture without encoding); a result that is
// still on its way when the decoder is destroyed is dropped.
class PictureDecoder : public QObject
{
    Q_OBJECT

public:
    explicit PictureDecoder(QObject *parent = nullptr);
    ~PictureDecoder() override;

    struct Job
    {
        int ticket = 0;
        QByteArray bytes;
        QSize drawn;
        qreal ratio = 1.0;
    };

    // Starts decoding bytes for a picture drawn at `drawn` logical pixels on a screen with the
    // given pixel ratio.
    void Start(int ticket, const QByteArray &bytes, const QSize &drawn, qreal ratio);
    // Decodes the pictures in one task; their results come back together, in this order.
    void Start(const QList<Job> &jobs);

    // The pixel size a picture of `source` pixels is kept at: the drawn size times the ratio,
    // or the source itself when that is not larger in either direction.
    static QSize KeptSize(const QSize &source, const QSize &drawn, qreal ratio);
    // The PNG bytes kept for a picture drawn at `drawn`, without decoding them; a null picture
    // when they are no PNG picture. Decoding it gives the picture at KeptSize.
    static RosterPicture Compact(const QByteArray &bytes, const QSize &drawn, qreal ratio);
    // Decodes on the calling thread; a null image when the bytes are no PNG picture.
    static QImage Decode(const QByteArray &bytes, const QSize &drawn, qreal ratio);

signals:
    void Decoded(int ticket, const QPixmap &picture);

private:
    struct Return;
    std::shared_ptr<Return> m_return;
};
