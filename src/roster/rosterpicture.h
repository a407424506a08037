#pragma once

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QImage>
#include <QMetaType>
#include <QPixmap>
#include <QSize>

// A member's picture kept compact: PNG bytes (or compressed pixels) and the pixel size they
// decode to, so that a roster of any length holds no decoded pixels. Painting decodes through
// PictureCache. Copies share the bytes. Making one from bytes or an image and decoding it work
// on any thread; the QPixmap conversions belong to the GUI thread. They exist so that a plain
// picture can be handed over where a QPixmap is expected.
class RosterPicture
{
public:
    RosterPicture() = default;
    // Takes the bytes of a pixmap handed out by PictureCache; any other pixmap is encoded.
    RosterPicture(const QPixmap &pixmap); // NOLINT: implicit on purpose
    RosterPicture(const RosterPicture &) = default;
    RosterPicture &operator=(const RosterPicture &) = default;
    ~RosterPicture();

    // png decodes to a picture of `pixels` (scaled down when it is larger), drawn at `ratio`;
    // the null picture when pixels is empty.
    static RosterPicture FromEncoded(const QByteArray &png, const QSize &pixels, qreal ratio);
    // image's own pixels, compressed losslessly; the null picture for a null image.
    static RosterPicture FromImage(const QImage &image);

    bool isNull() const { return !d; }
    int width() const { return d ? d->pixels.width() : 0; }
    int height() const { return d ? d->pixels.height() : 0; }
    QSize size() const { return d ? d->pixels : QSize(); }
    qreal devicePixelRatio() const { return d ? d->ratio : 1.0; }
    // What the picture keeps: the PNG bytes, or the compressed pixels.
    QByteArray Encoded() const { return d ? d->bytes : QByteArray(); }
    // Identifies the picture by its content: equal pictures have equal keys.
    QByteArray Key() const { return d ? d->key : QByteArray(); }

    // The decoded picture, from the cache when it is there; null for a null picture.
    QPixmap Pixmap() const;
    operator QPixmap() const { return Pixmap(); } // NOLINT: implicit on purpose
    // Decodes without the cache.
    QImage Decode() const;

    bool operator==(const RosterPicture &other) const { return Key() == other.Key(); }
    bool operator!=(const RosterPicture &other) const { return !(*this == other); }

private:
    struct Data : QSharedData
    {
        QByteArray bytes;
        QImage::Format format = QImage::Format_Invalid; // of compressed pixels; invalid for PNG
        QSize pixels;
        qreal ratio = 1.0;
        QByteArray key;
    };
    static RosterPicture Make(Data *data);

    QExplicitlySharedDataPointer<const Data> d;
};

// One pointer, moved freely: a QVariant holds it in place, without an allocation of its own.
Q_DECLARE_TYPEINFO(RosterPicture, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(RosterPicture)
