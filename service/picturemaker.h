#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

class QPainter;

// PNG pictures made on the fly: avatars (initials on a coloured disc), activity pictures (a
// small desktop with a clock) and tool icons. Painting is serialised; avatars are cached.
class PictureMaker
{
public:
    QByteArray avatar(int memberId, const QString &firstName, const QString &lastName);
    QByteArray activity(int memberId, const QString &fullName, const QDateTime &time);
    QByteArray toolIcon(const QString &key, const QString &title);
    // The image at path scaled down to an activity picture, or empty when it cannot be read.
    QByteArray thumbnail(const QString &path);

private:
    // A square transparent picture painted once and kept.
    QByteArray cached(const QString &key, int size, const std::function<void(QPainter &)> &paint);

    std::mutex m_mutex;
    QHash<QString, QByteArray> m_cache;
};
