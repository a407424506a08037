#pragma once

#include "tempxdg.h"

#include <QApplication>
#include <QtTest>

// Like QTEST_MAIN, with the XDG folders pointed at a throw-away folder before Qt starts.
#define KW_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        kwtest::TempXdg xdg;                                                                       \
        QApplication app(argc, argv);                                                              \
        app.setApplicationName("Kestrelworkshop Client");                                          \
        app.setOrganizationName("kestrelworkshop");                                                \
        app.setApplicationVersion("1.0");                                                          \
        app.setQuitOnLastWindowClosed(false);                                                      \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// Skips the current test when no X display is available.
#define KW_REQUIRE_DISPLAY()                                                                       \
    do {                                                                                           \
        if (qEnvironmentVariableIsEmpty("DISPLAY")                                                 \
            || QGuiApplication::platformName() != QLatin1String("xcb"))                            \
            QSKIP("needs an X display");                                                           \
    } while (0)
