/*
 * Decides after sign-in whether to ask the service for update information. When the answer
 * arrives, it compares the offered version with the running application's and hands a newer one to
 * the update dialog it owns. The dialog's download, error and cancel signals are relayed as
 * StartDownloadUpdate and StopDownloadUpdate. Of the side API's answers, only GetUpdateState is
 * acted on.
 */
#include "updatechecker.h"

#include "actionlog.h"
#include "desktopopener.h"
#include "settingsprovider.h"
#include "updatedialog.h"

#include <QCoreApplication>

UpdateChecker::UpdateChecker(RestAPI &sideApi, RestAPI &rosterApi, ActionLog &log,
    std::unique_ptr<DesktopOpener> opener, QObject *parent)
    : QObject(parent)
    , m_sideApi(sideApi)
    , m_rosterApi(rosterApi)
    , m_log(log)
    , m_dialog(std::make_unique<updateDialog>(std::move(opener)))
{
    connect(&m_sideApi, &RestAPI::ApiDataOk, this, &UpdateChecker::OnApiDataOk);
    connect(
        m_dialog.get(), &updateDialog::DownloadUpdate, this, &UpdateChecker::StartDownloadUpdate);
    connect(m_dialog.get(), &updateDialog::DownloadUpdateError, this,
        &UpdateChecker::StopDownloadUpdate);
    connect(
        m_dialog.get(), &updateDialog::DownloadCanceled, this, &UpdateChecker::StopDownloadUpdate);
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::CheckOnSignIn()
{
    // The last check date comes from settings, where the update dialog stores the day of a cancel
    // or an install.
    if (!IsCheckDue(SettingsProvider::Instance()->GetSettings().updateDate, QDate::currentDate()))
        return;
    m_log.Write("Start cheking of updates");
    m_sideApi.GetUpdate();
}

bool UpdateChecker::IsCheckDue(const QDate &lastCheck, const QDate &today)
{
    // Exactly 7 days is not due and 8 is; a last check later than today gives a negative count and
    // is not due.
    return !lastCheck.isValid() || lastCheck.daysTo(today) > 7;
}

bool UpdateChecker::IsNeedUpdate(const QString &current, const QString &offered)
{
    // An offered version with no dot is never newer.
    if (!offered.contains('.'))
        return false;
    // The text before the first dot is the major number and the rest is the minor. toInt gives 0
    // for text such as "10.1", so "2.10.1" parses as 2.0, and a version with no dot gets minor 0.
    auto parse = [](const QString &version, int *major, int *minor) {
        const int dot = version.indexOf('.');
        *major = version.left(dot).toInt();
        *minor = dot < 0 ? 0 : version.mid(dot + 1).toInt();
    };
    int offeredMajor, offeredMinor, currentMajor, currentMinor;
    parse(offered, &offeredMajor, &offeredMinor);
    parse(current, &currentMajor, &currentMinor);
    // The numbers are compared, not the text: current "1.9" against offered "1.10" compares 9 with
    // 10, so the update is needed.
    return currentMajor < offeredMajor
        || (currentMajor == offeredMajor && currentMinor < offeredMinor);
}

void UpdateChecker::OnApiDataOk(RestAPI::ApiState state, QVariant arg)
{
    Q_UNUSED(arg)
    if (state != RestAPI::GetUpdateState)
        return;
    m_log.Write("Update info was recieved");
    const RestAPI::UpdateInfo info = m_sideApi.GetUpdateInfo();
    m_log.Write("Start checking application version");
    m_log.Write("Check updates");
    const QString current = QCoreApplication::applicationVersion();
    const bool need = IsNeedUpdate(current, info.version);
    if (!need) {
        m_log.Write(
            info.version.contains('.') ? "Is need update - false" : "Is need update  - false");
        return;
    }
    m_log.Write("Is need update");
    m_log.Write("Show update dialog");
    // Application modality keeps the other windows from taking input while the offer is shown.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->OfferUpdate(m_rosterApi.GetSecurityUserInfo(), info, current, info.version);
    m_log.Write("Show update dialog - success");
}
