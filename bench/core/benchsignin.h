#pragma once

#include "privatexvfb.h"
#include "referenceservice.h"
#include "tempxdg.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <memory>

class RosterWindow;

// The process of a benchmark that runs the client in itself, set up as the client's main() sets
// it up: on a private Xvfb (DISPLAY points at it), in a throw-away profile, the application named
// as the client names it, with its resources. Run from the build folder.
class BenchClientProcess
{
public:
    // screen as Xvfb takes it ("1920x1080x24"). Returns an empty string, or what went wrong.
    QString Start(int &argc, char **argv, const QString &screen);
    // Starts the reference service (the demo seed, or as extraArgs say) and points the client's
    // settings at it; empty or the error.
    static QString StartService(
        kwtest::ReferenceService &service, const QStringList &extraArgs = QStringList());

private:
    kwtest::PrivateXvfb m_xvfb;
    std::unique_ptr<kwtest::TempXdg> m_xdg;
    std::unique_ptr<QApplication> m_app;
};

// Signs a roster window in through its sign-in dialog and starts tracking with a memo, as a
// user would, for the benchmarks that measure a signed-in, tracking client.
class BenchSignIn
{
public:
    // The sign-in dialog is shown (ShowSignIn). Returns an empty string, or what went wrong.
    static QString SignIn(
        RosterWindow &window, const QString &login, const QString &password, int timeoutMs = 20000);
    // SignIn, then tracking on with a memo.
    static QString SignInAndTrack(
        RosterWindow &window, const QString &login, const QString &password, int timeoutMs = 20000);
};
