#pragma once

#include "testmain.h"

#include <QByteArray>
#include <QStringList>

#include <sys/types.h>

namespace kwtest {

// An Xvfb of the test's own on a display number the server picks itself, stopped when the
// object goes away. Tests that send input or change the server's state use one, so nothing
// they do reaches (or is disturbed by) tests running beside them. Start it before Qt connects.
class PrivateXvfb
{
public:
    PrivateXvfb() = default;
    ~PrivateXvfb();
    PrivateXvfb(const PrivateXvfb &) = delete;
    PrivateXvfb &operator=(const PrivateXvfb &) = delete;

    // Extra server arguments, e.g. {"-screen", "0", "800x600x24"}; the input and screen saver
    // extensions are always on. Returns false when no server could be started.
    bool start(const QStringList &arguments = QStringList(), int timeoutMs = 15000);
    void stop();
    QByteArray display() const { return m_display; }

private:
    pid_t m_pid = -1;
    QByteArray m_display;
};

} // namespace kwtest

// Like KW_TEST_MAIN, on a private Xvfb (DISPLAY is pointed at it) started with the given
// server arguments; without Xvfb the tests see the display they were given, if any.
#define KW_TEST_MAIN_PRIVATE_X(TestObject, ...)                                                    \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        kwtest::PrivateXvfb xvfb;                                                                  \
        if (xvfb.start(QStringList { __VA_ARGS__ })) {                                             \
            qputenv("DISPLAY", xvfb.display());                                                    \
            qputenv("QT_QPA_PLATFORM", "xcb");                                                     \
        } else if (qEnvironmentVariableIsEmpty("DISPLAY")) {                                       \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        }                                                                                          \
        kwtest::TempXdg xdg;                                                                       \
        QApplication app(argc, argv);                                                              \
        app.setApplicationName("Kestrelworkshop Client");                                          \
        app.setOrganizationName("kestrelworkshop");                                                \
        app.setQuitOnLastWindowClosed(false);                                                      \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
