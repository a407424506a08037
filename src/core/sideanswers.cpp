/*
 * Sends the side API's requests for the signed-in user, then shows each answer in its widget.
 * Handle claims only the avatar, about and tools states and returns false for any other, so the
 * caller can pass those on elsewhere. SetWidgets has to be called before any answer arrives,
 * because the handlers use the widget pointers directly.
 */
#include "sideanswers.h"

#include "actionlog.h"
#include "knownimagereader.h"
#include "miscfunctions.h"
#include "weblinks.h"

#include <QLabel>
#include <QListWidget>

SideAnswers::SideAnswers(RestAPI &sideApi, MiscFunctions &misc, WebLinks &links, ActionLog &log)
    : m_sideApi(sideApi)
    , m_misc(misc)
    , m_links(links)
    , m_log(log)
{ }

void SideAnswers::Request(const RestAPI::SecurityUserInfo &userInfo)
{
    // The user info is set first so that the three requests below go out on behalf of this user.
    m_sideApi.SetSecurityUserInfo(userInfo);
    m_sideApi.GetUserAvatar();
    m_sideApi.GetAbout();
    m_sideApi.GetTeamWorkTools();
}

bool SideAnswers::Handle(RestAPI::ApiState state, const QVariant &arg, bool tracking)
{
    switch (state) {
    case RestAPI::UserAvatarState: {
        m_log.Write("User's avatar was recieved");
        KnownImageReader known(arg.toByteArray(), "png");
        m_misc.SetUserPicture(QPixmap::fromImageReader(&known.Reader()));
        // The stored picture is shown at once, in the veiled or unveiled form that the current
        // tracking state calls for.
        ShowUserPicture(tracking);
        m_log.Write("Set user avatar to GUI");
        return true;
    }
    case RestAPI::AboutState:
        ShowAbout();
        return true;
    case RestAPI::TeamWorkToolsLoadedState:
        // The tools list is read back from the API client, not from arg.
        m_links.ShowTools(m_widgets.tools, m_sideApi.GetTeamWorkToolsList());
        return true;
    default:
        return false;
    }
}

void SideAnswers::ShowAbout()
{
    m_log.Write("About text was recieved");
    m_widgets.aboutButton->setEnabled(true);
    const RestAPI::AboutInfo about = m_sideApi.GetAboutInfo();
    m_aboutTitle = about.title;
    m_widgets.aboutText->setText(about.description);
    m_widgets.aboutPage->update();
    m_log.Write("About text was recieved - success");
}

void SideAnswers::ShowUserPicture(bool tracking)
{
    QLabel *avatar = m_widgets.avatar;
    const QPixmap &picture = tracking ? m_misc.UserPicture() : m_misc.UserPictureVeiled();
    // A null pixmap means no picture has been stored yet, so the bundled default avatar is shown
    // unscaled.
    if (picture.isNull()) {
        avatar->setPixmap(QPixmap(":/design/defaultAvatar.png"));
        return;
    }
    // The picture is scaled to the label's size times the device pixel ratio, then tagged with
    // that ratio so it stays sharp: a 64x64 label at ratio 2 gets a 128x128 pixmap that is drawn
    // at 64x64.
    const qreal dpr = avatar->devicePixelRatioF();
    QPixmap scaled
        = picture.scaled(avatar->size() * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    avatar->setPixmap(scaled);
}
