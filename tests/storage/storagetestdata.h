/*
 * Builds storage test data: Png makes a small single-colour PNG, optionally with a text chunk, and
 * Shot fills a SCREENSHOT_INFO whose fields mostly follow from seed.
 */
#pragma once

#include "screenshotinfo.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace storagetest {

// A small PNG whose colour depends on seed; text goes into a text chunk.
inline QByteArray Png(int seed, const QString &text = QString(), int side = 4)
{
    QImage image(side, side, QImage::Format_RGB32);
    // The hue steps 37 degrees per seed, modulo 360: seed 1 gives 37, seed 10 gives 10.
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 200));
    if (!text.isEmpty())
        image.setText(QStringLiteral("Comment"), text);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline SCREENSHOT_INFO Shot(const QString &memo, int seed)
{
    SCREENSHOT_INFO info;
    info.memo = memo;
    info.activeWindowTitle = QStringLiteral("Editor - file%1.txt").arg(seed);
    info.date = QDate(2026, 12, 13);
    // Minutes wrap at 60, so seeds 5 and 65 share a time.
    info.time = QTime(9, seed % 60);
    info.teamRoomId = 100 + seed;
    info.keyboardTotal = 10 * seed;
    info.mouseTotal = 20 * seed;
    info.pngBytes = Png(seed);
    return info;
}

} // namespace storagetest
