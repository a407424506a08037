#pragma once

#include <QString>

class RosterWindow;

// Signs a roster window in through its sign-in dialog and starts tracking with a memo, as a
// user would, for the benchmarks that measure a signed-in, tracking client.
class BenchSignIn
{
public:
    // The sign-in dialog is shown (ShowSignIn). Returns an empty string, or what went wrong.
    static QString SignInAndTrack(
        RosterWindow &window, const QString &login, const QString &password, int timeoutMs = 20000);
};
