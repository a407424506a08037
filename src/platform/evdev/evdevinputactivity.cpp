#include "evdevinputactivity.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <libevdev/libevdev.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcEvdev, "kw.platform.evdev")

struct EvdevInputActivity::Device
{
    Device(int fd, libevdev *device)
        : fd(fd)
        , device(device)
        , notifier(fd, QSocketNotifier::Read)
    { }
    ~Device()
    {
        notifier.setEnabled(false);
        libevdev_free(device);
        ::close(fd);
    }

    int fd;
    libevdev *device;
    QSocketNotifier notifier;
};

EvdevInputActivity::EvdevInputActivity(const QString &directory)
    : m_directory(directory)
{
    m_rescan.setSingleShot(true);
    m_rescan.setInterval(1000);
    connect(&m_rescan, &QTimer::timeout, this, &EvdevInputActivity::Scan);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        Scan();
        m_rescan.start();
    });
}

EvdevInputActivity::~EvdevInputActivity()
{
    CloseAll();
}

bool EvdevInputActivity::Start()
{
    Reset();
    if (!m_counting) {
        m_counting = true;
        if (!m_watcher.addPath(m_directory))
            qCInfo(lcEvdev) << "cannot watch" << m_directory << "for new input devices";
    }
    Scan();
    if (m_devices.isEmpty()) {
        qCWarning(lcEvdev) << "input cannot be counted: no readable input device in" << m_directory
                           << (m_denied ? "(permission denied; see the \"input\" group)" : "");
        return false;
    }
    return true;
}

void EvdevInputActivity::Stop()
{
    m_counting = false;
    m_rescan.stop();
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    CloseAll();
}

void EvdevInputActivity::Reset()
{
    m_mouse = 0;
    m_keyboard = 0;
}

EvdevInputActivity::Kind EvdevInputActivity::Classify(unsigned type, unsigned code, int value)
{
    if (type == EV_REL)
        return (code == REL_WHEEL || code == REL_HWHEEL) && value != 0 ? Kind::Mouse : Kind::None;
    // Presses only: no releases, no auto-repeats.
    if (type != EV_KEY || value != 1)
        return Kind::None;
    if ((code >= BTN_MOUSE && code < BTN_JOYSTICK) || code == BTN_TOUCH || code == BTN_STYLUS
        || code == BTN_STYLUS2 || code == BTN_STYLUS3)
        return Kind::Mouse;
    // Other buttons (joysticks, pads, tool changes) are not input of the desktop.
    if ((code >= BTN_MISC && code < KEY_OK) || (code >= BTN_DPAD_UP && code <= BTN_DPAD_RIGHT)
        || code >= BTN_TRIGGER_HAPPY || code == KEY_RESERVED)
        return Kind::None;
    return Kind::Keyboard;
}

void EvdevInputActivity::Scan()
{
    if (!m_counting)
        return;
    const QDir directory(m_directory);
    const QStringList names
        = directory.entryList({ QStringLiteral("event*") }, QDir::System | QDir::Files);
    QSet<QString> present;
    m_denied = false;
    for (const QString &name : names) {
        const QString path = directory.filePath(name);
        present.insert(path);
        if (!m_devices.contains(path))
            Open(path);
    }
    const QStringList open = m_devices.keys();
    for (const QString &path : open) {
        if (!present.contains(path))
            Close(path);
    }
    if (m_denied && !m_deniedLogged) {
        qCInfo(lcEvdev) << "some input devices in" << m_directory << "are not readable";
        m_deniedLogged = true;
    }
}

void EvdevInputActivity::Open(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            m_denied = true;
        return;
    }
    libevdev *device = nullptr;
    if (libevdev_new_from_fd(fd, &device) < 0) {
        ::close(fd);
        return;
    }
    const bool counts = libevdev_has_event_type(device, EV_KEY)
        || libevdev_has_event_code(device, EV_REL, REL_WHEEL);
    if (!counts) {
        libevdev_free(device);
        ::close(fd);
        return;
    }
    auto opened = std::make_shared<Device>(fd, device);
    connect(&opened->notifier, &QSocketNotifier::activated, this, [this, path] { Read(path); });
    m_devices.insert(path, opened);
    qCDebug(lcEvdev) << "counting input of" << libevdev_get_name(device);
}

void EvdevInputActivity::Read(const QString &path)
{
    const std::shared_ptr<Device> device = m_devices.value(path);
    if (!device)
        return;
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event event {};
        const int rc = libevdev_next_event(device->device, flags, &event);
        if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
            // Events replayed after an overflow describe a state, not presses.
            if (flags & LIBEVDEV_READ_FLAG_SYNC)
                continue;
            switch (Classify(event.type, event.code, event.value)) {
            case Kind::Keyboard:
                ++m_keyboard;
                break;
            case Kind::Mouse:
                ++m_mouse;
                break;
            case Kind::None:
                break;
            }
        } else if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            flags = LIBEVDEV_READ_FLAG_SYNC;
        } else if (rc == -EAGAIN) {
            if (flags & LIBEVDEV_READ_FLAG_SYNC) {
                flags = LIBEVDEV_READ_FLAG_NORMAL;
                continue;
            }
            return;
        } else {
            // The device is gone (unplugged) or broken.
            qCDebug(lcEvdev) << "input device closed:" << path << -rc;
            device->notifier.setEnabled(false);
            Close(path);
            // Freed once the notifier's signal has returned.
            QTimer::singleShot(0, this, [device] {});
            return;
        }
    }
}

void EvdevInputActivity::Close(const QString &path)
{
    m_devices.remove(path);
}

void EvdevInputActivity::CloseAll()
{
    m_devices.clear();
}
