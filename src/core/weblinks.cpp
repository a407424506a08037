/*
 * Builds web addresses by appending page paths to a base address and hands them to the injected
 * opener. The injected sink logs around most openings.
 */
#include "weblinks.h"

#include "settingsprovider.h"

#include <QIcon>
#include <QListWidget>
#include <QUrl>

WebLinks::WebLinks(Opener opener, LogSink log, BaseUrl base)
    : m_open(std::move(opener))
    , m_log(std::move(log))
    , m_base(std::move(base))
{
    // With no base given, the settings' web address is read again on every Url call, so a changed
    // setting applies at once.
    if (!m_base)
        m_base = [] { return SettingsProvider::Instance()->GetServiceSettings().webUrl; };
}

QString WebLinks::Url(const QString &path) const
{
    return m_base() + path;
}

void WebLinks::OpenPage(const QString &path, const QString &logText)
{
    m_log(logText);
    m_open(Url(path));
    // Logged once the opener returns. The opener gives no result, so this line is written whether
    // or not a page opened.
    m_log(logText + " - success");
}

void WebLinks::OpenTimeLogs()
{
    OpenPage("/Sites/1/Main/Work_DiaryLogs.php", "Open time logs");
}

void WebLinks::OpenMessageCenter()
{
    OpenPage("/Sites/1/Main/My_Mail.php", "Open message center");
}

void WebLinks::OpenOwnWorkDiary()
{
    OpenPage("/Sites/1/Main/Work_Diary.php", "Open user work diary");
}

void WebLinks::OpenFinancialActivity()
{
    OpenPage("/Sites/1/Main/Financial_Activity.php", "Open financial activity");
}

void WebLinks::OpenProfile(int memberId)
{
    OpenPage(QString("/Sites/1/Main/Profile.php?ID=%1").arg(memberId), "Open user profile");
}

void WebLinks::OpenWorkDiary(int memberId, int roomId)
{
    m_open(Url(QString("/Sites/1/Main/Work_Diary.php?ID=%1&Room_ID=%2").arg(memberId).arg(roomId)));
}

void WebLinks::SearchJobs(const QString &keyword)
{
    // The keyword is percent-encoded so that spaces or & cannot break the query. The ids used
    // above are integers and need no encoding.
    m_open(Url("/Sites/1/Main/Brows_Jobs_Result.php?Filter_Keyword="
        + QString::fromLatin1(QUrl::toPercentEncoding(keyword))));
}

void WebLinks::OpenPath(const QString &path)
{
    m_open(Url(path));
}

void WebLinks::LaunchTool(const QString &url)
{
    m_log("Launch team work tool");
    // An empty address opens nothing, but both log lines are still written.
    if (!url.isEmpty())
        m_open(url);
    m_log("Launch team work tool - success");
}

void WebLinks::ShowTools(QListWidget *list, const QList<RestAPI::TeamWorkTool> &tools)
{
    m_log("Team work tools was recieved");
    m_log("Read team work tools");
    list->clear();
    m_log("Add tools to GUI");
    for (const RestAPI::TeamWorkTool &tool : tools) {
        // The list becomes the item's parent and owner. The clear() above removed the previous
        // rows.
        auto *item = new QListWidgetItem(QIcon(tool.image), tool.title, list);
        item->setData(Qt::UserRole, tool.url.toString());
    }
    m_log("Add tools to GUI - success");
}
