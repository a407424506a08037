#pragma once

#include "restapi.h"
#include "rostermanager.h"

namespace Ui {
class RosterWindow;
}

// The window's panels as the session sees them: signed in or out, tracking or not, the status
// label and the header's layout.
class RosterPanels
{
public:
    explicit RosterPanels(Ui::RosterWindow *form = nullptr);

    // Signed out: the panels stay hidden until sign-in.
    void ShowSignedOut();
    // The user's name and the roster, as sign-in starts.
    void ShowUser(const QString &fullName);
    void ShowSignedIn(const RestAPI::SecurityUserInfo &userInfo);
    void HideSignedIn();
    // The roster when teams arrived, the "no teams" note when they did not.
    void ShowRoster(bool shown);
    void ShowTracking(bool tracking);
    void ShowStatus(RosterManager::STATUS status);
    void LayoutHeader();
    void PlaceTimeState();

private:
    Ui::RosterWindow *m_form;
};
