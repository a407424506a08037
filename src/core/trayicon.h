#pragma once

#include "desktopnotifications.h"
#include "rostermanager.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSystemTrayIcon>

#include <memory>

class QAction;
class QMenu;

// The program's presence in the system tray. Every entry emits a signal for the main window;
// entries are found by their "name" property. Without a system tray (a bare X server) balloon
// messages go to the desktop's notification service instead.
class TrayIcon : public QSystemTrayIcon
{
    Q_OBJECT

public:
    enum EntryName {
        EntryOpenTeamRoom = 0,
        EntryChat = 1,
        EntryMemo = 2,
        EntrySelectTeam = 3,
        EntryTracking = 4,
        EntryLastSnapshot = 5,
        EntrySignOut = 6,
        EntryExit = 7,
        EntryAvailable = 8,
        EntryBusy = 9,
        EntryShowOffline = 10,
        EntryGroupByTeam = 11,
        EntryExpandCollapse = 12
    };

    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;

    void SetSignedIn(bool signedIn);
    bool IsSignedIn() const { return m_isSignedIn; }
    void SetTracking(bool tracking);
    bool IsTracking() const { return m_isTracking; }
    void EnableTrackingEntry(bool enable);
    void EnableLastSnapshot(bool enable);
    void MarkTeam(const QString &name);
    // One entry per team (id, name) in list order; keeps the tracked team switched on. Entries
    // that already list these teams are kept.
    void RebuildTeams(const QList<QPair<int, QString>> &teams);
    bool ShowOfflineUsers() const;
    bool GroupUsersByTeam() const;
    void SetStatusPicture(RosterManager::STATUS status);
    // The status picture from an .ico file with only the sizes a tray draws at `ratio`: the
    // file's larger sizes take memory and are never shown.
    static QIcon StatusIcon(const QString &path, qreal ratio);
    static constexpr int LargestDrawnSize = 48;
    void AttachContextMenu();
    // A balloon message: the tray's own when it can show one, else a desktop notification.
    void ShowBalloon(
        const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon, int ms);
    // Replaces the desktop notification back end (tests use a fake).
    void SetNotifications(std::unique_ptr<DesktopNotifications> notifications);

    QMenu *ContextMenu() const { return m_menu; }
    QMenu *TeamsMenu() const { return m_teamsMenu; }
    QAction *Entry(int name) const;

signals:
    void OpenTeamRoom_Signal();
    void ChatStatusChange_Signal(RosterManager::STATUS chatStatus);
    void OpenMemo_Signal();
    void SelectTeam_Signal(QString ShotGroupName);
    void TrackingTime_Signal();
    void Meter_Signal();
    void LastSnapshot_Signal();
    void SingOut_Signal();
    void ExitApp_Singal();
    void ShowOfflineUsers_Signal(bool show);
    void ShowGroups_Signal(bool show);
    void ExpandAll_Signal();
    void CollapseAll_Signal();
    // A balloon message, whichever way it was shown (for tests and logs).
    void BalloonShown(QString title, QString text);

public slots:
    void OnTrayDoubleClick(QSystemTrayIcon::ActivationReason reason);
    void OnOpenTeamRoom();
    void OnChatStatusChange(QAction *action);
    void OnOpenMemo();
    void OnSelectTeam(QAction *action);
    void OnTrackingTimeChange();
    void OnMeter();
    void OnLastSnapshot();
    void OnSignOut();
    void OnExit();
    void OnShowOfflineUsersClick();
    void OnGroupUserByTeamClick();
    void OnExpandAllClick();
    void OnCollapseAllClick();

private:
    QAction *AddEntry(QMenu *menu, const QString &text, int name, const char *slot);
    // Gives the entry its "name" property and makes it findable by Entry.
    void SetName(QAction *action, int name);

    QMenu *m_menu = nullptr;
    QMenu *m_chatMenu = nullptr;
    QMenu *m_teamsMenu = nullptr;
    QMenu *m_roomViewMenu = nullptr;
    bool m_isTracking = false;
    bool m_isSignedIn = false;
    QHash<int, QAction *> m_entries;
    std::unique_ptr<DesktopNotifications> m_notifications;
};
