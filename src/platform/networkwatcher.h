#pragma once

#include <QObject>

#include <atomic>
#include <memory>

// Whether the machine is online: some interface other than loopback is up and has an address.
// Changes are told as the system reports them; nothing polls. The answer may be read from any
// thread; OnlineChanged comes from the watcher's own thread.
class NetworkWatcher : public QObject
{
    Q_OBJECT

public:
    bool IsOnline() const { return m_online.load(std::memory_order_acquire); }

    // The process's watcher, made on first use; it lives on the application's thread.
    static NetworkWatcher *Shared();
    // Replaces what Shared() returns (tests); nullptr brings back the platform's watcher.
    static void SetShared(NetworkWatcher *watcher);
    // The implementation of the platform the program runs on.
    static std::unique_ptr<NetworkWatcher> Create();
    // Keeps the network library from scanning the interfaces every few seconds for its own
    // online state (nothing here reads it). Call before the first network manager exists.
    static void StopBearerPolling();

signals:
    void OnlineChanged(bool online);

protected:
    explicit NetworkWatcher(QObject *parent = nullptr);
    // Stores the answer; OnlineChanged when it differs from the last.
    void SetOnline(bool online);

private:
    std::atomic<bool> m_online { false };
};
