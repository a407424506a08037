#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

class QPainter;

// PNG pictures made on the fly: avatars (initials on a coloured disc), activity pictures (a
// small desktop with a clock) and tool icons. Painting is serialised. Avatars and icons are kept;
// of the activity pictures each member's latest one is kept, and of the thumbnails the one of
// each file as long as the file does not change.
class PictureMaker
{
public:
    QByteArray avatar(int memberId, const QString &firstName, const QString &lastName);
    QByteArray activity(int memberId, const QString &fullName, const QDateTime &time);
    QByteArray toolIcon(const QString &key, const QString &title);
    // The image at path scaled down to an activity picture, or empty when it cannot be read.
    QByteArray thumbnail(const QString &path);
    // How many pictures were painted or scaled so far.
    int made() const;

    // Thumbnails kept at most; past that the oldest go.
    static constexpr int MaxThumbnails = 2048;

private:
    // A square transparent picture painted once and kept.
    QByteArray cached(const QString &key, int size, const std::function<void(QPainter &)> &paint);

    struct Made
    {
        QString key; // what the picture was made from
        QByteArray png;
    };

    mutable std::mutex m_mutex;
    QHash<QString, QByteArray> m_cache;
    QHash<int, Made> m_activity; // by member
    QHash<QString, Made> m_thumbnails; // by file
    QList<QString> m_thumbnailOrder; // oldest first
    int m_made = 0;
};
