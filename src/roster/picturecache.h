#pragma once

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QtGlobal>

#include <list>

#include "rosterpicture.h"

// Decoded roster pictures, bounded by their pixel bytes, the least recently used evicted first.
// Keyed by content, so identical pictures share one decoded copy and a replaced picture never
// comes back stale. GUI thread only.
class PictureCache
{
public:
    // A screenful of rows at 2x with room to scroll.
    static constexpr qint64 DefaultLimit = 2 * 1024 * 1024;

    explicit PictureCache(qint64 limit = DefaultLimit);
    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

    // The one the roster's pictures are drawn through.
    static PictureCache &Instance();

    // The decoded picture, decoding it on a miss.
    QPixmap Pixmap(const RosterPicture &picture);
    // Keeps an already decoded copy of picture.
    void Insert(const RosterPicture &picture, const QPixmap &pixmap);
    // The picture a pixmap from this cache shows; null when it is not (or no longer) here.
    RosterPicture PictureOf(const QPixmap &pixmap) const;

    bool Contains(const RosterPicture &picture) const;
    void SetLimit(qint64 limit);
    qint64 Limit() const { return m_limit; }
    qint64 Cost() const { return m_cost; }
    int Count() const { return int(m_entries.size()); }
    void Clear();

private:
    struct Entry
    {
        RosterPicture picture;
        QPixmap pixmap;
        qint64 cost = 0;
    };
    using Entries = std::list<Entry>; // most recently used first

    void Trim();

    qint64 m_limit;
    qint64 m_cost = 0;
    Entries m_entries;
    QHash<QByteArray, Entries::iterator> m_byKey;
    QHash<qint64, QByteArray> m_keyByPixmap;
};
