#pragma once

#include "inputactivity.h"

#include <QFileSystemWatcher>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

struct libevdev;
class QSocketNotifier;

// Input counts read from the kernel's input devices (/dev/input/event*), for desktops that
// give no global input events. Needs read access to the devices (the "input" group or a udev
// rule); without any readable device Start() says counting is impossible. Only presses are
// counted (keys, buttons, touches, wheel steps), never which key it was. Devices that appear
// while counting are picked up, and devices that go away are dropped.
class EvdevInputActivity : public QObject, public InputActivity
{
    Q_OBJECT

public:
    enum class Kind { None, Keyboard, Mouse };

    explicit EvdevInputActivity(const QString &directory = QStringLiteral("/dev/input"));
    ~EvdevInputActivity() override;

    bool Start() override;
    void Stop() override;
    int MouseEvents() override { return m_mouse; }
    int KeyboardEvents() override { return m_keyboard; }
    void Reset() override;

    // What one input event counts as.
    static Kind Classify(unsigned type, unsigned code, int value);
    // Devices being read now.
    int DeviceCount() const { return m_devices.size(); }
    // Some device could not be opened for lack of permission at the last scan.
    bool AccessDenied() const { return m_denied; }

private:
    struct Device;

    void Scan();
    void Open(const QString &path);
    void Read(const QString &path);
    void Close(const QString &path);
    void CloseAll();

    QString m_directory;
    QMap<QString, std::shared_ptr<Device>> m_devices;
    QFileSystemWatcher m_watcher;
    QTimer m_rescan; // a new node may get its permissions only a moment after it appears
    bool m_counting = false;
    bool m_denied = false;
    bool m_deniedLogged = false;
    int m_mouse = 0;
    int m_keyboard = 0;
};
