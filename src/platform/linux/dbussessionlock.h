#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QDBusPendingCall;
class QDBusServiceWatcher;

// Whether the session is locked, from the desktop's screen saver service on the session bus, or
// from logind's LockedHint when that service does not answer. Asked once at start (and again
// when the screen saver service comes or goes), then followed by the services' change signals:
// IsLocked() returns the last known state and never waits.
class DBusSessionLock : public QObject
{
    Q_OBJECT

public:
    DBusSessionLock(const QDBusConnection &sessionBus, const QDBusConnection &systemBus);

    bool IsLocked() const { return m_locked; }
    // Called after every change of the answer.
    void SetChangeCallback(std::function<void()> changed) { m_changed = std::move(changed); }

private slots:
    void OnActiveChanged(bool active);
    void OnSessionPropertiesChanged(
        const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    enum class Source { None, ScreenSaver, Logind };

    void AskScreenSaver();
    void AskLogind();
    void FollowLogind(const QString &path);
    void Watch(const QDBusPendingCall &call, std::function<void(const QDBusPendingCall &)> done);
    void SetAnswer(Source source, bool locked);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    Source m_source = Source::None;
    bool m_locked = false;
    int m_question = 0; // answers to older questions are dropped
    QString m_logindPath; // the session object whose signals are followed
    QDBusServiceWatcher *m_owner = nullptr;
    std::function<void()> m_changed;
};
