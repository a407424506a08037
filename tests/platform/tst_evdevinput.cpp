/*
 * Tests EvdevInputActivity, which counts keyboard and mouse presses from the evdev device nodes in
 * a folder. Classify is checked as a plain function of event type, code and value. The other tests
 * give the reader a temporary folder that holds either nothing usable or symlinks to uinput
 * virtual devices, so counts come only from events the test writes. Tests needing uinput skip when
 * /dev/uinput can't be opened or the kernel's node never shows up. The sequence exercised is
 * Start, which opens the devices, Reset, which zeroes the counts, and Stop, which closes the
 * devices but keeps the counts.
 */
#include "evdev/evdevinputactivity.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

// A virtual input device made through uinput, with keys, buttons, motion and a wheel.
class VirtualDevice
{
public:
    // Describes the device with the listed keys, buttons and relative axes, then creates it
    // through uinput; on any failure m_uinput stays null and IsValid is false. The description is
    // freed in every case.
    explicit VirtualDevice(const char *name)
    {
        libevdev *device = libevdev_new();
        libevdev_set_name(device, name);
        libevdev_enable_event_type(device, EV_KEY);
        for (unsigned code : { KEY_A, KEY_B, KEY_ENTER, KEY_LEFTSHIFT, BTN_LEFT, BTN_RIGHT })
            libevdev_enable_event_code(device, EV_KEY, code, nullptr);
        libevdev_enable_event_type(device, EV_REL);
        for (unsigned code : { REL_X, REL_Y, REL_WHEEL })
            libevdev_enable_event_code(device, EV_REL, code, nullptr);
        const int fd = ::open("/dev/uinput", O_RDWR | O_CLOEXEC);
        // If creation fails the fd is closed here. On success it is kept in m_fd so the destructor
        // can close it.
        if (fd >= 0 && libevdev_uinput_create_from_device(device, fd, &m_uinput) != 0) {
            m_uinput = nullptr;
            ::close(fd);
        } else if (fd >= 0) {
            m_fd = fd;
        }
        libevdev_free(device);
    }
    ~VirtualDevice()
    {
        // The fd was opened here rather than by libevdev, so it is closed separately after the
        // uinput device is destroyed.
        if (m_uinput)
            libevdev_uinput_destroy(m_uinput);
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool IsValid() const { return m_uinput != nullptr; }
    // Only meaningful when IsValid; it is the path of the event node the kernel creates.
    QString Node() const { return QString::fromLocal8Bit(libevdev_uinput_get_devnode(m_uinput)); }
    // Each event is followed by SYN_REPORT so a reader sees a complete frame per event.
    void Send(unsigned type, unsigned code, int value)
    {
        libevdev_uinput_write_event(m_uinput, type, code, value);
        libevdev_uinput_write_event(m_uinput, EV_SYN, SYN_REPORT, 0);
    }
    // Value 1 then 0; only the press classifies as a count, so each Press adds exactly one.
    void Press(unsigned code)
    {
        Send(EV_KEY, code, 1);
        Send(EV_KEY, code, 0);
    }

private:
    libevdev_uinput *m_uinput = nullptr;
    int m_fd = -1;
};

} // namespace

// Input counts from evdev devices: what counts as a press, and counting from virtual devices
// that the test makes and links into a folder of its own (so no real device is read).
class TestEvdevInput : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void noReadableDeviceMeansUnknown_data();
    void noReadableDeviceMeansUnknown();
    void countsEqualTheEventsSent();
    void devicesAppearAndDisappear();

private:
    bool requireUinput();
    static bool NodeAppears(const VirtualDevice &device);
    static bool Link(const QTemporaryDir &folder, const QString &name, const VirtualDevice &device);
};

void TestEvdevInput::classify_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("kind");

    // Kinds are compared as ints so the data columns stay plain types.
    const int none = int(EvdevInputActivity::Kind::None);
    const int keyboard = int(EvdevInputActivity::Kind::Keyboard);
    const int mouse = int(EvdevInputActivity::Kind::Mouse);
    QTest::newRow("key press") << EV_KEY << KEY_A << 1 << keyboard;
    // Only value 1 (press) counts; release (0) and auto-repeat (2) give None.
    QTest::newRow("key release") << EV_KEY << KEY_A << 0 << none;
    QTest::newRow("key repeat") << EV_KEY << KEY_A << 2 << none;
    QTest::newRow("media key") << EV_KEY << KEY_VOLUMEUP << 1 << keyboard;
    QTest::newRow("high key code") << EV_KEY << KEY_OK << 1 << keyboard;
    QTest::newRow("left button") << EV_KEY << BTN_LEFT << 1 << mouse;
    QTest::newRow("side button") << EV_KEY << BTN_SIDE << 1 << mouse;
    QTest::newRow("button release") << EV_KEY << BTN_LEFT << 0 << none;
    QTest::newRow("touch") << EV_KEY << BTN_TOUCH << 1 << mouse;
    // Touchpad tool, joystick and gamepad buttons are not counted, though plain touch is.
    QTest::newRow("finger on touchpad") << EV_KEY << BTN_TOOL_FINGER << 1 << none;
    QTest::newRow("joystick trigger") << EV_KEY << BTN_TRIGGER << 1 << none;
    QTest::newRow("gamepad") << EV_KEY << BTN_SOUTH << 1 << none;
    QTest::newRow("wheel step") << EV_REL << REL_WHEEL << -1 << mouse;
    QTest::newRow("horizontal wheel") << EV_REL << REL_HWHEEL << 1 << mouse;
    // Only the classic wheel steps count; the high-resolution wheel axis and pointer motion give
    // None.
    QTest::newRow("fine wheel") << EV_REL << REL_WHEEL_HI_RES << 120 << none;
    QTest::newRow("motion") << EV_REL << REL_X << 5 << none;
    QTest::newRow("absolute motion") << EV_ABS << ABS_X << 100 << none;
    QTest::newRow("sync") << EV_SYN << SYN_REPORT << 0 << none;
    QTest::newRow("scan code") << EV_MSC << MSC_SCAN << 30 << none;
}

void TestEvdevInput::classify()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(int, value);
    QFETCH(int, kind);
    QCOMPARE(int(EvdevInputActivity::Classify(unsigned(type), unsigned(code), value)), kind);
}

void TestEvdevInput::noReadableDeviceMeansUnknown_data()
{
    QTest::addColumn<QStringList>("files"); // plain files in the device folder
    // When false, the reader is handed a path inside the temporary dir that is never created.
    QTest::addColumn<bool>("folder");

    QTest::newRow("no folder") << QStringList() << false;
    QTest::newRow("empty folder") << QStringList() << true;
    QTest::newRow("files that are no devices") << QStringList { "event0", "event1" } << true;
}

void TestEvdevInput::noReadableDeviceMeansUnknown()
{
    QFETCH(QStringList, files);
    QFETCH(bool, folder);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a device");
    }
    EvdevInputActivity input(folder ? dir.path() : dir.filePath("missing"));
    // Start reports false when it opens no device, and every count stays zero; Stop after a failed
    // Start must still be harmless.
    QVERIFY(!input.Start());
    QCOMPARE(input.DeviceCount(), 0);
    QCOMPARE(input.MouseEvents(), 0);
    QCOMPARE(input.KeyboardEvents(), 0);
    input.Stop();
}

// Opening and closing at once checks the module and permission without keeping a device.
bool TestEvdevInput::requireUinput()
{
    const int fd = ::open("/dev/uinput", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The kernel makes the node; a /dev without devtmpfs (some containers) never shows it.
bool TestEvdevInput::NodeAppears(const VirtualDevice &device)
{
    // IsValid is checked first so Node is never read from a null device; the node is then awaited
    // for up to 5 s.
    return device.IsValid() && QTest::qWaitFor([&] { return QFile::exists(device.Node()); }, 5000);
}

bool TestEvdevInput::Link(
    const QTemporaryDir &folder, const QString &name, const VirtualDevice &device)
{
    // The symlink is named like an event node so the reader finds it in its folder; it fails if
    // the name already exists.
    return QFile::link(device.Node(), folder.filePath(name));
}

void TestEvdevInput::countsEqualTheEventsSent()
{
    if (!requireUinput())
        QSKIP("/dev/uinput is not usable here (needs root and the uinput module)");
    VirtualDevice device("kw test keyboard and mouse");
    QVERIFY(device.IsValid());
    if (!NodeAppears(device))
        QSKIP("the virtual device's node does not appear under /dev/input");
    QTemporaryDir dir;
    QVERIFY(Link(dir, "event0", device));

    EvdevInputActivity input(dir.path());
    QVERIFY(input.Start());
    // A second Start while counting must not open the device again, or every event would count
    // twice; DeviceCount stays 1.
    QVERIFY(input.Start()); // again while counting: each event still counts once
    QCOMPARE(input.DeviceCount(), 1);

    for (unsigned key : { KEY_A, KEY_B, KEY_ENTER, KEY_A, KEY_LEFTSHIFT })
        device.Press(key);
    device.Send(EV_KEY, KEY_B, 1);
    device.Send(EV_KEY, KEY_B, 2); // auto-repeat
    device.Send(EV_KEY, KEY_B, 0);
    device.Press(BTN_LEFT);
    device.Press(BTN_RIGHT);
    device.Press(BTN_LEFT);
    device.Send(EV_REL, REL_WHEEL, 1);
    device.Send(EV_REL, REL_WHEEL, -1);
    device.Send(EV_REL, REL_X, 10);
    device.Send(EV_REL, REL_Y, -4);
    // Trace: five presses give 5, and B's press, repeat and release add 1, so 6 keyboard; three
    // button presses and two wheel steps give 5 mouse; REL_X and REL_Y add nothing.
    QTRY_COMPARE(input.KeyboardEvents(), 6);
    QTRY_COMPARE(input.MouseEvents(), 5);
    // A short wait and recheck catches events counted late or twice.
    QTest::qWait(100);
    QCOMPARE(input.KeyboardEvents(), 6);
    QCOMPARE(input.MouseEvents(), 5);

    // Reset zeroes the counts but leaves the device open, so the next press counts from zero.
    input.Reset();
    QCOMPARE(input.KeyboardEvents(), 0);
    device.Press(KEY_A);
    QTRY_COMPARE(input.KeyboardEvents(), 1);

    // Stopped: the counts stay, nothing more is counted.
    input.Stop();
    // Stop closes every device; MouseEvents stays at the 0 left by Reset.
    QCOMPARE(input.DeviceCount(), 0);
    device.Press(KEY_A);
    device.Press(BTN_LEFT);
    QTest::qWait(100);
    QCOMPARE(input.KeyboardEvents(), 1);
    QCOMPARE(input.MouseEvents(), 0);
}

void TestEvdevInput::devicesAppearAndDisappear()
{
    if (!requireUinput())
        QSKIP("/dev/uinput is not usable here (needs root and the uinput module)");
    // Held by pointer so the device can be destroyed mid-test to mimic unplugging.
    auto first = std::make_unique<VirtualDevice>("kw test first");
    QVERIFY(first->IsValid());
    if (!NodeAppears(*first))
        QSKIP("the virtual device's node does not appear under /dev/input");
    QTemporaryDir dir;
    QVERIFY(Link(dir, "event0", *first));
    EvdevInputActivity input(dir.path());
    QVERIFY(input.Start());

    VirtualDevice second("kw test second");
    // A plain check, not a skip: the first node appeared, so this one must too.
    QVERIFY(NodeAppears(second));
    QVERIFY(Link(dir, "event1", second));
    // A link added after Start is picked up, so the reader watches its folder.
    QTRY_COMPARE(input.DeviceCount(), 2);
    second.Press(KEY_A);
    first->Press(BTN_LEFT);
    QTRY_COMPARE(input.KeyboardEvents(), 1);
    QTRY_COMPARE(input.MouseEvents(), 1);

    // Unplugged: dropped, the counts stay and the other device goes on.
    first.reset();
    QTRY_COMPARE(input.DeviceCount(), 1);
    QCOMPARE(input.MouseEvents(), 1);
    second.Press(KEY_B);
    QTRY_COMPARE(input.KeyboardEvents(), 2);

    // A link removed from the folder is dropped too.
    QVERIFY(QFile::remove(dir.filePath("event1")));
    QTRY_COMPARE(input.DeviceCount(), 0);
}

KW_TEST_MAIN(TestEvdevInput)

#include "tst_evdevinput.moc"
