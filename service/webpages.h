#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class ServiceState;

// The web site's HTML pages: the work diary of a member, the snap pages and a short page for
// every other path the client opens. Every value from outside is escaped.
class WebPages
{
public:
    WebPages(ServiceState &state, const QString &dataDir);

    QByteArray workDiary(int memberId, int roomId) const;
    // Returns an empty array for a path the site does not know.
    QByteArray sitePage(const QString &page, const QString &query) const;
    QByteArray snapPage(const QString &code, const QJsonObject &fields, bool passwordNeeded,
        bool passwordWrong, const QString &imageQuery) const;
    QByteArray notFound() const;

    static QString escape(const QString &text);

private:
    QByteArray page(const QString &title, const QString &body) const;

    ServiceState &m_state;
    QString m_dataDir;
};
