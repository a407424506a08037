#pragma once

#include "testmain.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace kwtest {

// A headless sway of the test's own (no screen, software rendering), stopped when the object
// goes away or the test's process ends, however it ends. Sway refuses to run as root: a root test
// runs it as the unprivileged user `TestUser` (created on first use) and reaches its socket by
// path, which root may open.
class HeadlessSway
{
public:
    HeadlessSway() = default;
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway &) = delete;
    HeadlessSway &operator=(const HeadlessSway &) = delete;

    // Starts sway with `outputs` virtual outputs (HEADLESS-1, ...) and `config` added to the
    // configuration; false (and the reason in error()) when it cannot run.
    bool start(int outputs = 1, const QString &config = QString(), int timeoutMs = 15000);
    void stop();
    bool isRunning() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    QString error() const { return m_error; }

    // The compositor's socket, an absolute path usable as WAYLAND_DISPLAY.
    QByteArray waylandDisplay() const { return m_waylandDisplay; }
    // WAYLAND_DISPLAY and SWAYSOCK for programs that talk to this sway (grim, wtype, swaymsg).
    QProcessEnvironment environment() const;
    // Runs a program against this sway and returns its exit code (-1: did not run).
    int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
        int timeoutMs = 15000) const;
    // A sway command through swaymsg; true when sway carried it out.
    bool command(const QString &command) const;

    // The process-wide instance made by KW_TEST_MAIN_HEADLESS_SWAY (null elsewhere, or when it
    // did not start: then the reason is in startError()).
    static HeadlessSway *current();
    static void setCurrent(HeadlessSway *sway);
    static QString startError();
    static void setStartError(const QString &error);
    static bool isInstalled();

    static constexpr const char *TestUser = "kw-sway-test";

private:
    bool PrepareUser(uid_t *uid, gid_t *gid);

    pid_t m_pid = -1;
    QTemporaryDir m_dir;
    QString m_runtimeDir;
    QByteArray m_waylandDisplay;
    QByteArray m_swaySocket;
    QString m_error;
};

} // namespace kwtest

// Like KW_TEST_MAIN, on a headless sway started with `outputs` outputs and `config`, with the
// toolkit on its Wayland platform. Without sway the tests run offscreen; they skip with
// KW_REQUIRE_SWAY.
#define KW_TEST_MAIN_HEADLESS_SWAY(TestObject, outputs, config)                                    \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        kwtest::TempXdg xdg;                                                                       \
        kwtest::HeadlessSway sway;                                                                 \
        if (sway.start(outputs, config)) {                                                         \
            kwtest::HeadlessSway::setCurrent(&sway);                                               \
            qputenv("WAYLAND_DISPLAY", sway.waylandDisplay());                                     \
            qputenv("QT_QPA_PLATFORM", "wayland");                                                 \
            qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");                                   \
            qunsetenv("DISPLAY");                                                                  \
        } else {                                                                                   \
            kwtest::HeadlessSway::setStartError(sway.error());                                     \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        }                                                                                          \
        QApplication app(argc, argv);                                                              \
        app.setApplicationName("Kestrelworkshop Client");                                          \
        app.setOrganizationName("kestrelworkshop");                                                \
        app.setQuitOnLastWindowClosed(false);                                                      \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int failed = QTest::qExec(&tc, argc, argv);                                          \
        kwtest::HeadlessSway::setCurrent(nullptr);                                                 \
        return failed;                                                                             \
    }

// Skips the current test when sway is not installed; fails it when sway is there but did not
// start, so that a broken set-up is not mistaken for a missing one.
#define KW_REQUIRE_SWAY()                                                                          \
    do {                                                                                           \
        if (!kwtest::HeadlessSway::current()) {                                                    \
            if (!kwtest::HeadlessSway::isInstalled())                                              \
                QSKIP("needs sway (scripts/install-deps.sh installs it)");                         \
            QFAIL(                                                                                 \
                qPrintable("headless sway did not start: " + kwtest::HeadlessSway::startError())); \
        }                                                                                          \
    } while (0)
