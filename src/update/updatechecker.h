#pragma once

#include "desktopopener.h"
#include "restapi.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class ActionLog;
class updateDialog;

// The main window's side of updates: asks the service at most once a week after sign-in,
// compares the offered version with the running one and offers a newer one in the update
// dialog. While a download runs the window and the tray icon step aside (StartDownloadUpdate
// / StopDownloadUpdate).
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // sideApi asks for the update information; rosterApi's user record goes to the dialog.
    UpdateChecker(RestAPI &sideApi, RestAPI &rosterApi, ActionLog &log,
        std::unique_ptr<DesktopOpener> opener = nullptr, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // After sign-in: sends the update query when the last check is due.
    void CheckOnSignIn();

    // No valid last check, or one more than 7 days before today.
    static bool IsCheckDue(const QDate &lastCheck, const QDate &today);
    // Whether the offered "major.minor" is newer than the current one.
    static bool IsNeedUpdate(const QString &current, const QString &offered);

    updateDialog &Dialog() { return *m_dialog; }

signals:
    void StartDownloadUpdate();
    void StopDownloadUpdate();

private:
    void OnApiDataOk(RestAPI::ApiState state, QVariant arg);

    RestAPI &m_sideApi;
    RestAPI &m_rosterApi;
    ActionLog &m_log;
    std::unique_ptr<updateDialog> m_dialog;
};
