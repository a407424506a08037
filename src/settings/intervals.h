#pragma once

#include <QtCore/qnamespace.h>

// Every timer interval of the client, in milliseconds, in one table. For tests only, the
// environment variable KW_TIME_SCALE (a number > 1) divides all of them; unset, they are exact.
class Intervals
{
public:
    static constexpr int ScreenshotFirst = 70000;
    static constexpr int ScreenshotShort = 540000;
    static constexpr int ScreenshotLong = 660000;
    static constexpr int StateChecker = 250;
    static constexpr int RosterRefresh = 60000;
    static constexpr int WorkingTime = 1000;
    static constexpr int Avatars = 900000;
    static constexpr int ActivityPictures = 120000;
    static constexpr int CaptureEvents = 60000;
    // How long a picture host that resolved counts as known: the roster loads after it do not
    // look it up again (nor after a connection to it failed).
    static constexpr int PictureHostKnown = 600000;
    static constexpr int IdleLimit = 900000;
    static constexpr int StopReminderDefault = 900000;
    // A request whose transfer makes no progress for this long fails (never scaled: it guards
    // against a service that stops answering, not a timer of the program's own).
    static constexpr int RequestStall = 60000;
    static constexpr int StopReminder[5] = { 120000, 300000, 600000, 900000, 1800000 };
    // Notification popup: countdown tick, the animation step of the screenshot and message
    // popups, the step value of the memo popup (3 x value ms per step) and how long the strip
    // stays while the preview is open.
    static constexpr int PopupTick = 1000;
    static constexpr int PopupStep = 10;
    static constexpr int PopupMemoStepValue = 15;
    static constexpr int PopupPreviewLive = 12000;
    // The memo dialog's reminder delays ("in 15 minutes" .. "in 2 hours").
    static constexpr int MemoRemind[4] = { 900000, 1800000, 3600000, 7200000 };
    // Chat reconnection after a lost connection: the first delay, doubled up to the last.
    static constexpr int ChatReconnectFirst = 2000;
    static constexpr int ChatReconnectMax = 60000;
    // The offline store's next try after its service could not be reached (unless an answer
    // of the service comes first): the first delay, doubled up to the last.
    static constexpr int StoreRetryFirst = 60000;
    static constexpr int StoreRetryMax = 600000;

    // The interval as the program runs it (scaled in tests).
    static int Scaled(int productMs);
    // The timer type for a running interval: whole seconds run on the clock's whole seconds, as
    // Qt runs every interval of 20 s and more, so that timers due in the same second wake the
    // program once; others keep Qt's default.
    static Qt::TimerType TimerType(int runningMs);
    static double Scale();
};
