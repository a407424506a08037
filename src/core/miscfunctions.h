#pragma once

#include "authdialog.h"
#include "capturesample.h"
#include "caretpause.h"
#include "exitconfirm.h"
#include "hotkeyactions.h"
#include "inputactivity.h"
#include "lastsnapshot.h"
#include "memo.h"
#include "preferences.h"
#include "reminddialog.h"
#include "restapi.h"
#include "screenshotinfo.h"
#include "stopreminder.h"
#include "trayicon.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

// The main window's helpers: the long-lived dialogs, the tray icon, the signed-in user, the
// current team and memo, the capture record with its per-minute samples and the capture-events
// timer.
class MiscFunctions : public QObject
{
    Q_OBJECT

public:
    explicit MiscFunctions(QObject *parent = nullptr);
    ~MiscFunctions() override;

    AuthDialog &SignInDialog() { return m_authDialog; }
    Memo &MemoDialog() { return m_memoDialog; }
    ExitConfirm &ExitDialog() { return m_exitConfirm; }
    StopReminder &StopReminderDialog() { return m_stopReminder; }
    LastSnapshot &LastSnapshotDialog() { return m_lastSnapshot; }
    RemindDialog &MemoReminderDialog() { return m_remindDialog; }
    TrayIcon &Tray() { return m_trayIcon; }
    Preferences &PreferencesDialog() { return m_preferences; }
    HotKeyActions &HotKeys() { return m_hotKeys; }

    SCREENSHOT_INFO &ScreenshotInfo() { return m_screenshotInfo; }
    const QList<CAPTURE_SAMPLE> &Samples() const { return m_samples; }
    const QList<CAPTURE_SAMPLE> &SamplesCopy() const { return m_samplesCopy; }
    void ClearSamples() { m_samples.clear(); }
    // Puts back the samples of a capture that was not taken, before those counted since.
    void RestoreSamples(const QList<CAPTURE_SAMPLE> &samples);
    QTimer &CaptureEventsTimer() { return m_captureEventsTimer; }

    QString UserName() const { return m_userName; }
    void SetUserName(const QString &name) { m_userName = name; }
    int TeamId() const { return m_teamId; }
    QString TeamName() const { return m_teamName; }
    void SetTeamId(int id) { m_teamId = id; }
    void SetTeam(int id, const QString &name);
    QString MemoText() const { return m_memoText; }
    void SetMemoText(const QString &text) { m_memoText = text; }
    RestAPI *RosterApi() const { return m_rosterApi; }
    void SetRosterApi(RestAPI *api) { m_rosterApi = api; }

    const QPixmap &UserPicture() const { return m_userPicture; }
    const QPixmap &UserPictureVeiled() const { return m_userPictureVeiled; }
    void SetUserPicture(const QPixmap &picture);

    // Replaces the input counter (tests use a fake).
    void SetInputActivity(std::unique_ptr<InputActivity> input);

    // Capture begin and end around a tracking period.
    void BeginCapture();
    void EndCapture();

signals:
    void OpenRosterWindow();
    void ShortcutActivated(int tagValue);
    // Input cannot be counted on this desktop (reported when tracking starts).
    void CountingUnavailable();

public slots:
    void openLink(QString link);
    void OnCaptureEventsTimer();
    // A request from a later start of the program ("memo", "snap") runs as its hot key.
    void RunRequest(const QString &request);

private:
    AuthDialog m_authDialog;
    Memo m_memoDialog;
    ExitConfirm m_exitConfirm;
    StopReminder m_stopReminder;
    LastSnapshot m_lastSnapshot;
    RemindDialog m_remindDialog;
    SCREENSHOT_INFO m_screenshotInfo;
    TrayIcon m_trayIcon;
    HotKeyActions m_hotKeys;
    Preferences m_preferences;
    QList<CAPTURE_SAMPLE> m_samples;
    QList<CAPTURE_SAMPLE> m_samplesCopy;
    QString m_userName;
    int m_teamId = -1;
    QString m_teamName;
    QPixmap m_userPicture;
    QPixmap m_userPictureVeiled;
    QTimer m_captureEventsTimer;
    QPointer<RestAPI> m_rosterApi;
    QString m_memoText;
    std::unique_ptr<InputActivity> m_input;
    CaretPause m_caretPause;
};
