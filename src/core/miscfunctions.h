#pragma once

#include "authdialog.h"
#include "capturesample.h"
#include "exitconfirm.h"
#include "lastsnapshot.h"
#include "memo.h"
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

class InputCounter;

// The main window's helpers: the long-lived dialogs, the tray icon, the capture record with its
// per-minute samples and the capture-events timer.
class MiscFunctions : public QObject
{
    Q_OBJECT

public:
    explicit MiscFunctions(QObject *parent = nullptr);
    ~MiscFunctions() override;

    AuthDialog authDialog;
    Memo memoDialog;
    ExitConfirm exitConfirm;
    StopReminder stopReminder;
    LastSnapshot lastSnapshot;
    RemindDialog remindDialog;
    SCREENSHOT_INFO screenshotInfo;
    TrayIcon trayIcon;
    QList<CAPTURE_SAMPLE> samples;
    QList<CAPTURE_SAMPLE> samplesCopy;
    QString userName;
    int teamId = -1;
    QString teamName;
    QPixmap userPicture;
    QPixmap userPictureVeiled;
    QTimer captureEventsTimer;
    QPointer<RestAPI> rosterApi;
    QString memoText;

    // Capture begin and end around a tracking period.
    void BeginCapture();
    void EndCapture();
    void SetUserPicture(const QPixmap &picture);

signals:
    void OpenRosterWindow();
    void ShortcutActivated(int tagValue);

public slots:
    void openLink(QString link);
    void OnCaptureEventsTimer();
};
