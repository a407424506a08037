/*
 * Paints small PNG pictures with QPainter and stores the encoded bytes, so a repeated request
 * returns the stored copy. Avatars and tool icons go through cached(), which looks up a string key
 * and only on a miss paints a transparent square through a callback and keeps the result. Activity
 * pictures and thumbnails store one entry per member or per file, together with the key they were
 * made from, and are made again only when that key differs. Each entry point holds m_mutex through
 * its lookup and its painting, so pictures are made one at a time.
 */
#include "picturemaker.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kPalette[] = { QColor(0x2e, 0x86, 0xab), QColor(0xa2, 0x3b, 0x72),
    QColor(0xf1, 0x8f, 0x01), QColor(0x3b, 0x8e, 0x5a), QColor(0x6c, 0x5b, 0x7b),
    QColor(0xc7, 0x3e, 0x1d), QColor(0x35, 0x5c, 0x7d), QColor(0x8a, 0x6d, 0x3b) };

QColor colourFor(int n)
{
    // The cast to uint keeps negative ids and hashes in range: with eight colours, member 11 gets
    // index 3 and -1 wraps to 4294967295 % 8 = 7.
    return kPalette[uint(n) % (sizeof kPalette / sizeof kPalette[0])];
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QFont sansFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QByteArray PictureMaker::avatar(int memberId, const QString &firstName, const QString &lastName)
{
    // Both names empty give no initials, and the disc then shows "?". The key includes the
    // initials, so a rename paints a new avatar while the old one stays cached.
    const QString initials = (firstName.left(1) + lastName.left(1)).toUpper();
    return cached(QStringLiteral("avatar/%1/%2").arg(memberId).arg(initials), 64, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colourFor(memberId));
        p.drawEllipse(QRectF(1, 1, 62, 62));
        p.setPen(Qt::white);
        p.setFont(sansFont(24, true));
        p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter,
            initials.isEmpty() ? QStringLiteral("?") : initials);
    });
}

QByteArray PictureMaker::activity(int memberId, const QString &fullName, const QDateTime &time)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The key joins the time to the millisecond with the name, so a new clock time or a new name
    // replaces the member's single stored picture.
    const QString key = QString::number(time.toMSecsSinceEpoch()) + QLatin1Char('/') + fullName;
    const auto kept = m_activity.constFind(memberId);
    if (kept != m_activity.constEnd() && kept->key == key)
        return kept->png;
    ++m_made;
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, colourFor(memberId).lighter(150));
    sky.setColorAt(1, colourFor(memberId).darker(130));
    p.fillRect(image.rect(), sky);

    // two windows, one of them in front
    const QRectF back(12, 10, 84, 60);
    const QRectF front(52, 30, 96, 64);
    for (const QRectF &r : { back, front }) {
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(r);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 9), QColor(50, 50, 50));
        p.setPen(QColor(170, 170, 170));
        // Lines start 16 pixels below the window's top, repeat every 7 pixels and stop 6 pixels
        // above its bottom. The right end is pulled in by 14 plus int(y) % 20; for the back
        // window's first line, y=26 ends 20 pixels short.
        for (qreal y = r.top() + 16; y < r.bottom() - 6; y += 7)
            p.drawLine(QPointF(r.left() + 6, y), QPointF(r.right() - 14 - int(y) % 20, y));
    }
    p.setPen(Qt::white);
    p.setFont(sansFont(7, true));
    p.drawText(
        QRectF(front.left() + 3, front.top(), front.width() - 6, 9), Qt::AlignVCenter, fullName);

    // task bar with the clock
    p.fillRect(QRectF(0, 104, 160, 16), QColor(50, 50, 50));
    p.fillRect(QRectF(4, 107, 10, 10), colourFor(memberId));
    p.setPen(Qt::white);
    p.setFont(sansFont(10, false));
    p.drawText(QRectF(0, 104, 156, 16), Qt::AlignRight | Qt::AlignVCenter,
        time.toString(QStringLiteral("HH:mm")));
    p.end();
    const QByteArray bytes = png(image);
    m_activity.insert(memberId, { key, bytes });
    return bytes;
}

QByteArray PictureMaker::toolIcon(const QString &key, const QString &title)
{
    return cached(QStringLiteral("tool/") + key, 32, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        // The colour follows the key's hash, so one key gets the same colour on every call.
        p.fillPath(path, colourFor(int(qHash(key))));
        p.setPen(Qt::white);
        p.setFont(sansFont(16, true));
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, title.left(1).toUpper());
    });
}

QByteArray PictureMaker::cached(
    const QString &key, int size, const std::function<void(QPainter &)> &paint)
{
    // The lock is held through painting, so two callers asking for the same missing key paint it
    // only once.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return it.value();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    p.end();
    ++m_made;
    const QByteArray bytes = png(image);
    m_cache.insert(key, bytes);
    return bytes;
}

QByteArray PictureMaker::thumbnail(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QFileInfo file(path);
    // Modification time plus size decide freshness: while both are unchanged, the stored thumbnail
    // is returned without reading the file.
    const QString key = QString::number(file.lastModified().toMSecsSinceEpoch()) + QLatin1Char('/')
        + QString::number(file.size());
    const auto kept = m_thumbnails.constFind(path);
    if (kept != m_thumbnails.constEnd() && kept->key == key)
        return kept->png;
    ++m_made;
    QImage image;
    // A file that does not load as PNG is not stored, so each later request tries it again; m_made
    // has already counted the attempt.
    if (!image.load(path, "PNG"))
        return QByteArray();
    const QByteArray bytes
        = png(image.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // A path joins the queue only when first stored, so a changed file keeps its original place
    // and its age counts from that first store.
    if (!m_thumbnails.contains(path))
        m_thumbnailOrder.append(path);
    m_thumbnails.insert(path, { key, bytes });
    while (m_thumbnailOrder.size() > MaxThumbnails)
        m_thumbnails.remove(m_thumbnailOrder.takeFirst());
    return bytes;
}

int PictureMaker::made() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_made;
}
