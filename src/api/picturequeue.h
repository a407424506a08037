#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include "rosterpicture.h"

class QHostInfo;

// Pictures fetched one at a time. The host of the current entry's address is looked up first;
// when it resolves, PictureWanted asks the owner to request the picture, and the answer that comes
// back belongs to the current entry. Entries without a usable address or with an unknown host are
// dropped without a request. Each host is looked up once per filling of the queue: later entries
// of a host that resolved are asked for at once, those of one that did not are dropped. A host
// that resolved stays known across fillings for a while (Intervals::PictureHostKnown), until a
// connection to it fails. What the last answer for an address brought is remembered, so that an
// unchanged picture is neither downloaded nor decoded again.
class PictureQueue : public QObject
{
    Q_OBJECT

public:
    // What happens to an entry that was served or dropped.
    enum Policy {
        RemoveEntries, // it leaves the queue
        MarkEntries // it stays, marked done (its picture empty when dropped)
    };

    struct Entry
    {
        int memberId = 0; // member pictures: whose picture, in which team
        int teamId = 0;
        QString title; // tool icons: the tool's title and link
        QUrl link;
        QUrl url; // where the picture is fetched from
        bool done = false;
        QPixmap picture;
    };

    // The last answer for an address: its validators, the digest of its bytes and the picture.
    struct Known
    {
        QByteArray etag;
        QByteArray lastModified;
        QByteArray digest;
        RosterPicture picture;
    };

    explicit PictureQueue(Policy policy, QObject *parent = nullptr);
    ~PictureQueue() override;

    // Empties the queue and forgets a look-up in progress and the hosts that did not resolve.
    // What is known about the addresses appended since the previous Clear is kept; the rest is
    // forgotten.
    void Clear();
    // Changes with every Clear: work started for an earlier generation is stale.
    int Generation() const { return m_generation; }
    void Append(const Entry &entry);
    const QList<Entry> &Entries() const { return m_entries; }
    int Size() const { return m_entries.size(); }
    // The entry the next picture answer belongs to: the first one not done, or -1.
    int CurrentIndex() const;
    const Entry &Current() const { return m_entries.at(CurrentIndex()); }

    // Asks for the current usable entry's picture, dropping unusable ones before it: at once when
    // its host is known, else after its look-up. True when a look-up or request is on its way
    // (also a look-up started before), false when no entry is left.
    bool SendNext();
    // The addresses SendNext would ask for next, after the current entry's, without a look-up:
    // in order, at most max, up to the first entry whose host is not looked up yet.
    QList<QUrl> Upcoming(int max) const;
    // Stores the picture in the current entry and removes or marks it; returns that entry.
    Entry Serve(const QPixmap &picture);

    // What is known about url; empty when nothing is.
    Known KnownFor(const QUrl &url) const { return m_known.value(url).known; }
    // url: one of the addresses appended since the last Clear.
    void Remember(const QUrl &url, const Known &known);
    void Forget() { m_known.clear(); }

    // A connection to host failed: the next filling looks it up again.
    void LookUpAgain(const QString &host) { m_resolved.remove(host); }
    // How long a host that resolved stays known.
    void SetHostKnownTime(int ms) { m_hostKnownMs = ms; }

    // Host look-ups started since the queue was made.
    int LookupsStarted() const { return m_lookupsStarted; }

signals:
    // The current entry's host resolved: request its picture from url.
    void PictureWanted(const QUrl &url);
    // A look-up ended without a request: go on with SendNext (and report when nothing is left).
    void NextWanted();

private slots:
    void OnHostFound(const QHostInfo &info);

private:
    void Drop(int index);
    void AbortLookup();

    Policy m_policy;
    QList<Entry> m_entries;
    int m_lookupId = -1;
    QUrl m_lookupUrl;
    int m_lookupHost = -1;
    int m_generation = 0;
    struct KnownAddress
    {
        Known known;
        int listed = 0; // the last generation that listed the address
    };
    QHash<QUrl, KnownAddress> m_known;
    // The hosts of the entries appended since the last Clear, each once, and what their
    // look-ups found; each entry refers to its host by index (-1: no usable host).
    enum HostState { NotLookedUp, Resolved, NotFound };
    struct Host
    {
        QString name;
        HostState state = NotLookedUp;
    };
    int HostIndex(const QUrl &url);
    QList<Host> m_hosts;
    QHash<QString, int> m_hostIndex;
    QList<int> m_entryHosts; // parallel to m_entries
    // Hosts that resolved, kept across fillings, and until when they count as known.
    QHash<QString, QDeadlineTimer> m_resolved;
    int m_hostKnownMs;
    int m_lookupsStarted = 0;
};
