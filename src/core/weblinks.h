#pragma once

#include "restapi.h"

#include <QList>
#include <QString>

#include <functional>

class QListWidget;

// The service's web pages the window opens: each page is a path under the web address, opened
// in the desktop's browser with its log lines around it.
class WebLinks
{
public:
    using Opener = std::function<void(const QString &url)>;
    using LogSink = std::function<void(const QString &text)>;
    using BaseUrl = std::function<QString()>;

    // Without a base, the web address comes from the service settings at each call.
    WebLinks(Opener opener, LogSink log, BaseUrl base = BaseUrl());

    void OpenTimeLogs();
    void OpenMessageCenter();
    void OpenOwnWorkDiary();
    void OpenFinancialActivity();
    void OpenProfile(int memberId);
    // A member's work diary in one room.
    void OpenWorkDiary(int memberId, int roomId);
    // A job search for the keyword as typed.
    void SearchJobs(const QString &keyword);
    // A path under the web address, without log lines (the left panel's links).
    void OpenPath(const QString &path);
    // A team-work tool's own address.
    void LaunchTool(const QString &url);
    // Fills the tools list; each row keeps its address for LaunchTool.
    void ShowTools(QListWidget *list, const QList<RestAPI::TeamWorkTool> &tools);

private:
    void OpenPage(const QString &path, const QString &logText);
    QString Url(const QString &path) const;

    Opener m_open;
    LogSink m_log;
    BaseUrl m_base;
};
