/*
 * Decoded pixmaps sit in a list ordered most recently used first, with two hashes beside it: one
 * from a picture's content key to its list node, one from a pixmap's cacheKey back to that content
 * key. Pixmap and Insert both move a hit to the front; a new entry adds its pixel-byte cost, then
 * Trim drops entries from the back until the total fits the limit.
 */
#include "picturecache.h"

#include <QCoreApplication>

namespace {

qint64 CostOf(const QPixmap &pixmap)
{
    // Bytes of pixel data, widened to qint64 before multiplying: a 40x40 pixmap at 32 bits costs
    // 40*40*32/8 = 6400.
    return qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
}

} // namespace

PictureCache::PictureCache(qint64 limit)
    : m_limit(limit)
{ }

PictureCache &PictureCache::Instance()
{
    static PictureCache cache;
    // The lambda runs only on the first call, so the post routine is registered once.
    static const bool cleared = [] {
        // Pixmaps go with the application, not after it.
        qAddPostRoutine([] { Instance().Clear(); });
        return true;
    }();
    Q_UNUSED(cleared)
    return cache;
}

QPixmap PictureCache::Pixmap(const RosterPicture &picture)
{
    if (picture.isNull())
        return {};
    const auto found = m_byKey.constFind(picture.Key());
    if (found != m_byKey.constEnd()) {
        // splice relinks the node to the front without invalidating the iterators stored in
        // m_byKey.
        m_entries.splice(m_entries.begin(), m_entries, found.value());
        return m_entries.front().pixmap;
    }
    const QPixmap pixmap = QPixmap::fromImage(picture.Decode());
    Insert(picture, pixmap);
    return pixmap;
}

void PictureCache::Insert(const RosterPicture &picture, const QPixmap &pixmap)
{
    if (picture.isNull() || pixmap.isNull())
        return;
    const auto found = m_byKey.constFind(picture.Key());
    if (found != m_byKey.constEnd()) {
        m_entries.splice(m_entries.begin(), m_entries, found.value());
        return;
    }
    m_entries.push_front({ picture, pixmap, CostOf(pixmap) });
    m_byKey.insert(picture.Key(), m_entries.begin());
    // Lets PictureOf map a pixmap handed out earlier back to its picture while the entry is held.
    m_keyByPixmap.insert(pixmap.cacheKey(), picture.Key());
    m_cost += m_entries.front().cost;
    Trim();
}

RosterPicture PictureCache::PictureOf(const QPixmap &pixmap) const
{
    const auto key = m_keyByPixmap.constFind(pixmap.cacheKey());
    if (key == m_keyByPixmap.constEnd())
        return {};
    return m_byKey.value(key.value())->picture;
}

bool PictureCache::Contains(const RosterPicture &picture) const
{
    return !picture.isNull() && m_byKey.contains(picture.Key());
}

void PictureCache::SetLimit(qint64 limit)
{
    m_limit = limit;
    Trim();
}

void PictureCache::Clear()
{
    m_entries.clear();
    m_byKey.clear();
    m_keyByPixmap.clear();
    m_cost = 0;
}

void PictureCache::Trim()
{
    // The newest entry stays even when it alone is over the limit: it is about to be drawn.
    while (m_cost > m_limit && m_entries.size() > 1) {
        const Entry &last = m_entries.back();
        m_cost -= last.cost;
        m_byKey.remove(last.picture.Key());
        m_keyByPixmap.remove(last.pixmap.cacheKey());
        m_entries.pop_back();
    }
}
