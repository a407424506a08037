#pragma once

#include <QObject>

// Tells that something a DesktopState answers may have changed. Notify() may be called from
// inside a query: the signal follows on the event loop, once for any number of calls before it.
class DesktopStateNotifier : public QObject
{
    Q_OBJECT

public:
    void Notify()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                emit Changed();
            },
            Qt::QueuedConnection);
    }

signals:
    void Changed();

private:
    bool m_pending = false;
};
