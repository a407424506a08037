#pragma once

#include "restapi.h"

#include <QString>
#include <QVariant>

class ActionLog;
class MiscFunctions;
class QLabel;
class QListWidget;
class QWidget;
class WebLinks;

// Shows what the side client brings after sign-in: the user's picture, the about page's title
// and text, and the team-work tools.
class SideAnswers
{
public:
    struct Widgets
    {
        QLabel *avatar = nullptr;
        QWidget *aboutButton = nullptr;
        QWidget *aboutPage = nullptr;
        QLabel *aboutText = nullptr;
        QListWidget *tools = nullptr;
    };

    SideAnswers(RestAPI &sideApi, MiscFunctions &misc, WebLinks &links, ActionLog &log);

    void SetWidgets(const Widgets &widgets) { m_widgets = widgets; }
    // Asks for the picture, the about text and the tools on behalf of the signed-in user.
    void Request(const RestAPI::SecurityUserInfo &userInfo);
    // Shows an answer; false for an answer that is not one of these.
    bool Handle(RestAPI::ApiState state, const QVariant &arg, bool tracking);
    // The user's picture, veiled while not tracking; the default picture until one arrives.
    void ShowUserPicture(bool tracking);
    const QString &AboutTitle() const { return m_aboutTitle; }

private:
    void ShowAbout();

    RestAPI &m_sideApi;
    MiscFunctions &m_misc;
    WebLinks &m_links;
    ActionLog &m_log;
    Widgets m_widgets;
    QString m_aboutTitle;
};
