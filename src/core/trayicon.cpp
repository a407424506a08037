/*
 * Builds the tray icon's context menu and turns each menu pick, double click and balloon into a
 * signal or a notification for the rest of the program. The constructor registers every entry
 * through AddEntry or SetName in m_entries, keyed by its name number. The later setters (signed
 * in, tracking, team checks, status picture) look entries up with Entry, so the constructor must
 * run before any of them. StatusIcon loads an .ico file and keeps only the sizes the tray can
 * draw, reading PNG entries straight from the file bytes and the others through the image reader.
 * When the tray cannot show a balloon, the message goes to the desktop notification back end.
 */
#include "trayicon.h"

#include "knownimagereader.h"
#include "settingsprovider.h"
#include "statustraits.h"
#include "teamsmenu.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QtEndian>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace {

const char *const NameProperty = "name";
// Holds a team entry's id. RebuildTeams reads it from the checked entry so it can carry the check
// over to the rebuilt menu.
const char *const TeamIdProperty = "PropertyIDForIDStorage";

// Text key for an image's original colour depth. PngEntry writes it on PNG entries so they can be
// compared with the reader's images when StatusIcon picks among images of one size.
const QString OriginalDepthKey = QStringLiteral("_q_icoOrigDepth");

int OriginalDepth(const QImage &image)
{
    // A missing key gives an empty string and so depth 0, which loses to any image that has a
    // depth.
    return image.text(OriginalDepthKey).toInt();
}

// An .ico entry stored as a PNG (the large sizes), read with the format named: the ico reader
// reads those with format detection on, which maps every image-format plugin. Null for an
// entry of another kind, which the ico reader reads.
QImage PngEntry(const QByteArray &ico, int index)
{
    // The .ico layout is a 6-byte header followed by one 16-byte directory entry per image. An
    // entry cut short by the end of the data gives a null image.
    const qsizetype at = 6 + 16 * qsizetype(index);
    if (index < 0 || ico.size() < at + 16)
        return {};
    const auto *entry = reinterpret_cast<const uchar *>(ico.constData() + at);
    // In a directory entry, bytes 8 to 11 hold the image data's length and bytes 12 to 15 its
    // offset in the file, both little-endian.
    const quint32 size = qFromLittleEndian<quint32>(entry + 8);
    const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
    // The check is written as size > total - offset so that offset + size cannot overflow 32 bits.
    if (offset > quint32(ico.size()) || size > quint32(ico.size()) - offset)
        return {};
    const QByteArray data = ico.mid(int(offset), int(size));
    // Only data with a PNG signature is read here. Anything else returns null, so StatusIcon falls
    // back to the ico reader.
    if (KnownImageReader::Signature(data) != "png")
        return {};
    QImage image = KnownImageReader::Read(data, "png");
    if (!image.isNull())
        image.setText(OriginalDepthKey, QString::number(qFromLittleEndian<quint16>(entry + 6)));
    return image;
}

} // namespace

QIcon TrayIcon::StatusIcon(const QString &path, qreal ratio)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QIcon(path);
    const QByteArray bytes = file.readAll();
    KnownImageReader known(bytes, "ico");
    QImageReader &reader = known.Reader();
    const int count = reader.imageCount();
    // When there are no readable images, or the file is not an .ico at all, the plain QIcon path
    // handling takes over.
    if (count <= 0)
        return QIcon(path);

    // Every size up to what the tray draws, and the next larger one so that any size in
    // between is still scaled down as before.
    const int largest = qCeil(LargestDrawnSize * ratio);
    std::vector<std::pair<int, int>> entries; // edge, index
    int above = 0;
    for (int i = 0; i < count; ++i) {
        // An entry the reader cannot seek to is left out of the list and out of the choice of
        // above.
        if (!reader.jumpToImage(i))
            continue;
        const QSize size = reader.size();
        const int edge = qMax(size.width(), size.height());
        entries.emplace_back(edge, i);
        // With ratio 1.25, largest is 60, and sizes 16, 32, 48, 64 and 256 give above = 64, so 16
        // to 64 are kept and 256 is dropped. At ratio 1 a 48 entry makes above 48, so nothing
        // larger is kept.
        if (edge >= largest && (above == 0 || edge < above))
            above = edge;
    }

    // As QIcon reads an .ico: of images of one size the one with the deepest original colours.
    QList<QImage> kept;
    for (const auto &[edge, index] : entries) {
        // above stays 0 when every image is smaller than largest. Then this skip never fires.
        if (edge > largest && edge != above)
            continue;
        // PNG entries are decoded from the file bytes. A null result means the reader decodes this
        // index instead.
        QImage image = PngEntry(bytes, index);
        if (image.isNull()) {
            if (!reader.jumpToImage(index))
                continue;
            image = reader.read();
        }
        if (image.isNull())
            continue;
        // Images are matched by full width and height, not by edge alone. The first image of a
        // size stays until a deeper one of the same size replaces it.
        const auto same = std::find_if(kept.begin(), kept.end(),
            [&image](const QImage &k) { return k.size() == image.size(); });
        if (same == kept.end())
            kept.append(image);
        else if (OriginalDepth(image) > OriginalDepth(*same))
            *same = image;
    }
    QIcon icon;
    for (const QImage &image : qAsConst(kept))
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

TrayIcon::TrayIcon(QObject *parent)
    : QSystemTrayIcon(parent)
    , m_notifications(DesktopNotifications::Create())
{
    // The menu has no parent. The destructor deletes it, and AttachContextMenu hands it to the
    // tray only when called.
    m_menu = new QMenu();
    AddEntry(m_menu, tr("Open Team Room"), EntryOpenTeamRoom, SLOT(OnOpenTeamRoom()));
    m_menu->addSeparator();

    m_roomViewMenu = m_menu->addMenu(tr("Room view"));
    QAction *offline = AddEntry(m_roomViewMenu, tr("Show offline users"), EntryShowOffline,
        SLOT(OnShowOfflineUsersClick()));
    offline->setCheckable(true);
    QAction *groups = AddEntry(m_roomViewMenu, tr("Group users by team"), EntryGroupByTeam,
        SLOT(OnGroupUserByTeamClick()));
    groups->setCheckable(true);
    // Grouping by team starts checked and showing offline users starts unchecked. ShowOfflineUsers
    // and GroupUsersByTeam read these checks.
    groups->setChecked(true);
    m_roomViewMenu->addSeparator();
    AddEntry(m_roomViewMenu, tr("Expand all"), EntryExpandCollapse, SLOT(OnExpandAllClick()));
    // Expand and collapse both get EntryExpandCollapse. SetName keeps the first, so Entry returns
    // Expand all.
    AddEntry(m_roomViewMenu, tr("Collapse all"), EntryExpandCollapse, SLOT(OnCollapseAllClick()));

    m_chatMenu = m_menu->addMenu(tr("Chat"));
    // Available and Busy are not connected one by one. The chat menu's triggered signal hands
    // whichever was picked to OnChatStatusChange.
    SetName(m_chatMenu->menuAction(), EntryChat);
    QAction *available = m_chatMenu->addAction(tr("Available"));
    SetName(available, EntryAvailable);
    available->setCheckable(true);
    QAction *busy = m_chatMenu->addAction(tr("Busy"));
    SetName(busy, EntryBusy);
    busy->setCheckable(true);
    connect(m_chatMenu, &QMenu::triggered, this, &TrayIcon::OnChatStatusChange);

    // Memo stays disabled until SetTracking(true), and Last snapshot until
    // EnableLastSnapshot(true).
    AddEntry(m_menu, tr("Memo..."), EntryMemo, SLOT(OnOpenMemo()))->setEnabled(false);
    m_teamsMenu = m_menu->addMenu(tr("Select team"));
    SetName(m_teamsMenu->menuAction(), EntrySelectTeam);
    // RebuildTeams replaces the team entries, so one connection on the submenu covers all of them.
    connect(m_teamsMenu, &QMenu::triggered, this, &TrayIcon::OnSelectTeam);
    QAction *tracking
        = AddEntry(m_menu, tr("Start tracking time"), EntryTracking, SLOT(OnTrackingTimeChange()));
    tracking->setProperty("trackTime", true);
    AddEntry(m_menu, tr("Last snapshot"), EntryLastSnapshot, SLOT(OnLastSnapshot()))
        ->setEnabled(false);
    AddEntry(m_menu, tr("Sign out"), EntrySignOut, SLOT(OnSignOut()));
    AddEntry(m_menu, tr("Exit"), EntryExit, SLOT(OnExit()));

    // Every activation reaches OnTrayDoubleClick, which ignores all reasons except a double click.
    connect(this, &QSystemTrayIcon::activated, this, &TrayIcon::OnTrayDoubleClick);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &QSystemTrayIcon::hide);
}

TrayIcon::~TrayIcon()
{
    // Submenus made by addMenu belong to m_menu and go with it.
    delete m_menu;
}

QAction *TrayIcon::AddEntry(QMenu *menu, const QString &text, int name, const char *slot)
{
    QAction *action = menu->addAction(text);
    SetName(action, name);
    // This is a string-based connect, so callers pass SLOT() names.
    connect(action, SIGNAL(triggered()), this, slot);
    return action;
}

QAction *TrayIcon::Entry(int name) const
{
    // Returns nullptr for a name never registered. The setters dereference the result, so each
    // name they use must be added in the constructor.
    return m_entries.value(name);
}

void TrayIcon::SetName(QAction *action, int name)
{
    action->setProperty(NameProperty, name);
    if (!m_entries.contains(name)) // "Collapse all" shares the name of "Expand all"
        m_entries.insert(name, action);
}

void TrayIcon::SetSignedIn(bool signedIn)
{
    m_isSignedIn = signedIn;
    // Tracking follows the sign-in state here. EnableTrackingEntry can change it afterwards.
    Entry(EntrySignOut)->setEnabled(signedIn);
    Entry(EntryTracking)->setEnabled(signedIn);
}

void TrayIcon::SetTracking(bool tracking)
{
    m_isTracking = tracking;
    Entry(EntryTracking)->setText(tracking ? tr("Stop tracking time") : tr("Start tracking time"));
    Entry(EntryMemo)->setEnabled(tracking);
}

void TrayIcon::EnableTrackingEntry(bool enable)
{
    Entry(EntryTracking)->setEnabled(enable);
}

void TrayIcon::EnableLastSnapshot(bool enable)
{
    Entry(EntryLastSnapshot)->setEnabled(enable);
}

void TrayIcon::MarkTeam(const QString &name)
{
    const QList<QAction *> teams = m_teamsMenu->actions();
    for (QAction *a : teams)
        a->setChecked(false);
    // All checks are cleared first, so a blank name leaves no team checked.
    if (name.trimmed().isEmpty())
        return;
    for (QAction *a : teams) {
        // Names are compared trimmed, and every entry with a matching name is checked.
        if (a->text().trimmed() == name.trimmed())
            a->setChecked(true);
    }
}

void TrayIcon::RebuildTeams(const QList<QPair<int, QString>> &teams)
{
    QVariant remembered;
    // A check is carried over only while tracking; otherwise remembered stays invalid and no team
    // ends up checked. If several entries are checked, the last one wins.
    if (m_isTracking) {
        const QList<QAction *> old = m_teamsMenu->actions();
        for (QAction *a : old) {
            if (a->isChecked())
                remembered = a->property(TeamIdProperty);
        }
    }
    // Compares team ids, not names.
    const auto keepsCheck = [&remembered](int teamId) {
        return remembered.isValid() && remembered.toInt() == teamId;
    };
    // The same teams: the entries stay, only their checks are set as new ones would have them.
    if (TeamsMenu::ListsEntries(m_teamsMenu, teams)) {
        const QList<QAction *> entries = m_teamsMenu->actions();
        // Entries and teams are paired by position.
        for (int i = 0; i < entries.size(); ++i)
            entries.at(i)->setChecked(keepsCheck(teams.at(i).first));
        return;
    }
    // clear() removes the old actions and deletes the ones the menu owns.
    m_teamsMenu->clear();
    for (const auto &team : teams) {
        QAction *a = m_teamsMenu->addAction(team.second);
        a->setCheckable(true);
        a->setProperty(TeamIdProperty, team.first);
        if (keepsCheck(team.first))
            a->setChecked(true);
    }
}

bool TrayIcon::ShowOfflineUsers() const
{
    return Entry(EntryShowOffline)->isChecked();
}
bool TrayIcon::GroupUsersByTeam() const
{
    return Entry(EntryGroupByTeam)->isChecked();
}

void TrayIcon::SetStatusPicture(RosterManager::STATUS status)
{
    QAction *available = Entry(EntryAvailable);
    QAction *busy = Entry(EntryBusy);
    const StatusTraits &traits = StatusTraits::Of(status);
    // A status with no tray picture keeps the current icon, but the chat checks are still updated.
    if (!traits.trayPicture.isEmpty())
        setIcon(StatusIcon(traits.trayPicture, qGuiApp->devicePixelRatio()));
    // At most one of Available and Busy ends up checked. A status whose traits name neither clears
    // both.
    available->setChecked(traits.checkedEntry == StatusTraits::AvailableEntry);
    busy->setChecked(traits.checkedEntry == StatusTraits::BusyEntry);
}

void TrayIcon::AttachContextMenu()
{
    setContextMenu(m_menu);
}

void TrayIcon::ShowBalloon(
    const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon, int ms)
{
    // Emitted before either way of showing, and also when neither can show the message.
    emit BalloonShown(title, text);
    // The tray's own balloon needs a tray, message support and a visible icon. Failing any of
    // these falls through to the desktop notifications.
    if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()
        && isVisible()) {
        showMessage(title, text, icon, ms);
        return;
    }
    // A null back end drops the message.
    if (!m_notifications)
        return;
    // Warning and Critical map across. NoIcon and Information both become Information.
    const DesktopNotifications::Urgency urgency = icon == QSystemTrayIcon::Warning
        ? DesktopNotifications::Urgency::Warning
        : icon == QSystemTrayIcon::Critical ? DesktopNotifications::Urgency::Critical
                                            : DesktopNotifications::Urgency::Information;
    m_notifications->Notify(title, text, urgency, ms);
}

void TrayIcon::SetNotifications(std::unique_ptr<DesktopNotifications> notifications)
{
    m_notifications = std::move(notifications);
}

void TrayIcon::OnTrayDoubleClick(QSystemTrayIcon::ActivationReason reason)
{
    // While signed out, a double click does nothing.
    if (!m_isSignedIn || reason != QSystemTrayIcon::DoubleClick)
        return;
    // The user's setting chooses between opening the team room and toggling tracking.
    if (SettingsProvider::Instance()->GetSettings().openTeamRoomOrWorkWithTrackingTime)
        emit OpenTeamRoom_Signal();
    else
        emit TrackingTime_Signal();
}

void TrayIcon::OnOpenTeamRoom()
{
    emit OpenTeamRoom_Signal();
}

void TrayIcon::OnChatStatusChange(QAction *action)
{
    const int name = action->property(NameProperty).toInt();
    // Only Available and Busy count. Any other action triggered through the chat menu is ignored.
    if (name != EntryAvailable && name != EntryBusy)
        return;
    const bool available = name == EntryAvailable;
    // The tracking flag picks the tracking variant, so choosing Busy while tracking gives
    // STATUS_DND_TRACKING.
    if (m_isTracking)
        emit ChatStatusChange_Signal(
            available ? RosterManager::STATUS_ONLINE_TRACKING : RosterManager::STATUS_DND_TRACKING);
    else
        emit ChatStatusChange_Signal(
            available ? RosterManager::STATUS_ONLINE : RosterManager::STATUS_DND);
}

void TrayIcon::OnOpenMemo()
{
    emit OpenMemo_Signal();
}
void TrayIcon::OnSelectTeam(QAction *action)
{
    // The team is passed by its entry text, not by its stored id.
    emit SelectTeam_Signal(action->text());
}
void TrayIcon::OnTrackingTimeChange()
{
    emit TrackingTime_Signal();
}
void TrayIcon::OnMeter()
{
    emit Meter_Signal();
}
void TrayIcon::OnLastSnapshot()
{
    emit LastSnapshot_Signal();
}
void TrayIcon::OnSignOut()
{
    emit SingOut_Signal();
}
void TrayIcon::OnExit()
{
    emit ExitApp_Singal();
}

void TrayIcon::OnShowOfflineUsersClick()
{
    // Qt toggles a checkable action before emitting triggered, so this is the new state.
    emit ShowOfflineUsers_Signal(Entry(EntryShowOffline)->isChecked());
}

void TrayIcon::OnGroupUserByTeamClick()
{
    emit ShowGroups_Signal(Entry(EntryGroupByTeam)->isChecked());
}

void TrayIcon::OnExpandAllClick()
{
    emit ExpandAll_Signal();
}
void TrayIcon::OnCollapseAllClick()
{
    emit CollapseAll_Signal();
}
