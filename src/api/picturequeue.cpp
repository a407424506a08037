#include "picturequeue.h"

#include "intervals.h"

#include <QHostInfo>
#include <QLoggingCategory>

#include <iterator>

Q_DECLARE_LOGGING_CATEGORY(lcApi)

PictureQueue::PictureQueue(Policy policy, QObject *parent)
    : QObject(parent)
    , m_policy(policy)
    , m_hostKnownMs(Intervals::Scaled(Intervals::PictureHostKnown))
{ }

PictureQueue::~PictureQueue()
{
    AbortLookup();
}

void PictureQueue::Clear()
{
    m_entries.clear();
    m_entryHosts.clear();
    AbortLookup();
    m_hosts.clear();
    m_hostIndex.clear();
    for (auto it = m_known.begin(); it != m_known.end();)
        it = it->listed == m_generation ? std::next(it) : m_known.erase(it);
    ++m_generation;
}

void PictureQueue::Append(const Entry &entry)
{
    m_entries.append(entry);
    m_entryHosts.append(HostIndex(entry.url));
    const auto known = m_known.find(entry.url);
    if (known != m_known.end())
        known->listed = m_generation;
}

void PictureQueue::Remember(const QUrl &url, const Known &known)
{
    const auto found = m_known.find(url);
    if (found != m_known.end())
        found->known = known;
    else
        m_known.insert(url, { known, m_generation });
}

int PictureQueue::HostIndex(const QUrl &url)
{
    const QString host = url.isValid() ? url.host() : QString();
    if (host.isEmpty())
        return -1;
    const auto found = m_hostIndex.constFind(host);
    if (found != m_hostIndex.constEnd())
        return found.value();
    const auto resolved = m_resolved.constFind(host);
    const bool known = resolved != m_resolved.constEnd() && !resolved->hasExpired();
    m_hosts.append({ host, known ? Resolved : NotLookedUp });
    m_hostIndex.insert(host, m_hosts.size() - 1);
    return m_hosts.size() - 1;
}

int PictureQueue::CurrentIndex() const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!m_entries.at(i).done)
            return i;
    }
    return -1;
}

bool PictureQueue::SendNext()
{
    if (m_lookupId != -1)
        return true; // the look-up in progress continues the chain
    for (int index = CurrentIndex(); index >= 0; index = CurrentIndex()) {
        const int host = m_entryHosts.at(index);
        if (host >= 0) {
            const QUrl url = m_entries.at(index).url;
            switch (m_hosts.at(host).state) {
            case NotLookedUp:
                m_lookupUrl = url;
                m_lookupHost = host;
                ++m_lookupsStarted;
                m_lookupId = QHostInfo::lookupHost(
                    m_hosts.at(host).name, this, SLOT(OnHostFound(QHostInfo)));
                return true;
            case Resolved:
                emit PictureWanted(url);
                return true;
            case NotFound:
                break;
            }
        }
        Drop(index);
    }
    return false;
}

QList<QUrl> PictureQueue::Upcoming(int max) const
{
    QList<QUrl> urls;
    const int current = CurrentIndex();
    if (current < 0)
        return urls;
    for (int i = current + 1; i < m_entries.size() && urls.size() < max; ++i) {
        const Entry &entry = m_entries.at(i);
        const int host = m_entryHosts.at(i);
        if (entry.done || host < 0)
            continue;
        const HostState state = m_hosts.at(host).state;
        if (state == NotLookedUp)
            break;
        if (state == Resolved)
            urls.append(entry.url);
    }
    return urls;
}

PictureQueue::Entry PictureQueue::Serve(const QPixmap &picture)
{
    const int index = CurrentIndex();
    Entry entry = m_entries.at(index);
    entry.picture = picture;
    entry.done = true;
    if (m_policy == RemoveEntries) {
        m_entries.removeAt(index);
        m_entryHosts.removeAt(index);
    } else {
        m_entries[index] = entry;
    }
    return entry;
}

void PictureQueue::OnHostFound(const QHostInfo &info)
{
    if (info.lookupId() != m_lookupId)
        return;
    const QUrl url = m_lookupUrl;
    const int host = m_lookupHost;
    m_lookupId = -1;
    m_lookupUrl = QUrl();
    m_lookupHost = -1;
    m_hosts[host].state = info.error() == QHostInfo::NoError ? Resolved : NotFound;
    if (m_hosts.at(host).state == Resolved)
        m_resolved.insert(m_hosts.at(host).name, QDeadlineTimer(m_hostKnownMs));
    else
        m_resolved.remove(m_hosts.at(host).name);
    const int index = CurrentIndex();
    if (index < 0 || m_entries.at(index).url != url) {
        emit NextWanted();
        return;
    }
    if (info.error() != QHostInfo::NoError) {
        qCDebug(lcApi) << "picture host not found:" << m_hosts.at(host).name << info.errorString();
        Drop(index);
        emit NextWanted();
        return;
    }
    emit PictureWanted(url);
}

void PictureQueue::Drop(int index)
{
    if (m_policy == RemoveEntries) {
        m_entries.removeAt(index);
        m_entryHosts.removeAt(index);
    } else {
        m_entries[index].done = true;
    }
}

void PictureQueue::AbortLookup()
{
    if (m_lookupId != -1)
        QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = -1;
    m_lookupUrl = QUrl();
    m_lookupHost = -1;
}
