#pragma once

#include "capturesample.h"
#include "restapi.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class DesktopCapture;
class QScreen;
class ScreenSnapWidget;

// The snap commands of the main window, its tray and hot keys: grabs the desktop or one display,
// opens the capture surface over it, uploads what the user sends and announces the short link.
class SnapController : public QObject
{
    Q_OBJECT

public:
    // Hot key ids of the snap commands.
    enum HOTKEY {
        HotkeySnapAllDesktop = 6,
        HotkeySnap1Display = 7,
        HotkeySnap2Display = 8,
        HotkeySnap3Display = 9
    };

    explicit SnapController(DesktopCapture *capture, QObject *parent = nullptr);
    ~SnapController() override;

    // The grabber in use (the window may replace its own).
    void SetCapture(DesktopCapture *capture) { m_capture = capture; }
    void SetUserName(const QString &userName) { m_userName = userName; }
    void SetTeam(int teamId, const QString &teamName);
    // The roster client that uploads; a failed snap upload is reported from here (the short
    // link of a good one is the main window's).
    void SetApi(RestAPI *api);
    // The minute samples whose sums go with an upload (the capture's copy list).
    void SetSamples(const QList<CAPTURE_SAMPLE> *samples) { m_samples = samples; }
    ScreenSnapWidget *Surface() const;

signals:
    // A line for the action log.
    void ActionLogLine(QString text);
    void SurfaceOpened(ScreenSnapWidget *surface);
    // "Preferences" in the save dialog.
    void PreferencesRequest();

public slots:
    void SnapWholeDesktop();
    // Display 1 to 3; a critical box when there is no such display.
    void SnapDisplay(int number);
    // Hot keys 6 to 9; other ids are ignored.
    void OnShortcut(int id);
    void OnScreenIsReady(
        QString title, QString desc, int permission, QString password, QByteArray rawPicture);
    void OnApiDataError(RestAPI::ApiState state, QVariant arg);

private:
    // Shows the surface over `screen`: at the desktop position `at` where windows can be placed,
    // else full screen on that output.
    void Open(QImage image, qreal dpr, QScreen *screen, const QPoint &at);

    DesktopCapture *m_capture = nullptr;
    QPointer<ScreenSnapWidget> m_surface;
    QPointer<RestAPI> m_api;
    const QList<CAPTURE_SAMPLE> *m_samples = nullptr;
    QString m_userName;
    QString m_teamName;
    int m_teamId = -1;
};
