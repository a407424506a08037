#pragma once

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>

namespace kwtest {

// File names of the image-format plugins mapped into this process.
inline QSet<QString> MappedImagePlugins()
{
    QSet<QString> names;
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/"))
            names.insert(QString::fromLocal8Bit(line.mid(line.lastIndexOf('/') + 1)));
    }
    return names;
}

// A 1×1 picture in GIF, a format the program never names.
inline QByteArray GifBytes()
{
    static const char bytes[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                                "\x00\x02\x02\x44\x01\x00;";
    return QByteArray(bytes, sizeof(bytes) - 1);
}

} // namespace kwtest
