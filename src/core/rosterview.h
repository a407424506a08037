#pragma once

#include "rosterdelegate.h"
#include "rostermanager.h"

#include <QMenu>
#include <QObject>
#include <QPoint>

#include <optional>

class ActionLog;
class ListWidgetManager;
class QComboBox;
class QListWidget;
class TrayIcon;
class WebLinks;

// The roster list: its delegate, redraws with the tray's view options, the row buttons and the
// row menu.
class RosterView : public QObject
{
    Q_OBJECT

public:
    RosterView(RosterManager &roster, ListWidgetManager &listManager, WebLinks &links,
        TrayIcon &tray, ActionLog &log, QObject *parent = nullptr);

    // Draws the roster into the list; the team box lists the roster's teams.
    void SetWidgets(QListWidget *list, QComboBox *teamBox);
    RosterDelegate *Delegate() const { return m_delegate; }

    // The member behind a row; none for a team row or a member no longer in the roster.
    std::optional<RosterManager::ROSTER_ITEM> MemberAt(int roomId, int memberId) const;
    std::optional<RosterManager::ROSTER_ITEM> CurrentMember() const;

    void Redraw();
    void OnItemMenuRequest(
        int groupID, int contactID, RosterDelegate::BUTTON_TYPES button, QPoint mouseArea);
    void OpenCurrentWorkDiary();
    void OpenEditors();
    void ShowOfflineChanged();
    void ExpandAll();
    void CollapseAll();
    // Signed out: no teams, no rows.
    void Clear();

signals:
    // The row menu's "Start conversation": with the current row's member.
    void ConversationWithCurrent();
    // A member row's chat button.
    void ConversationWith(RosterManager::ROSTER_ITEM member);

private:
    RosterManager &m_roster;
    ListWidgetManager &m_listManager;
    WebLinks &m_links;
    TrayIcon &m_tray;
    ActionLog &m_log;
    QListWidget *m_list = nullptr;
    QComboBox *m_teamBox = nullptr;
    RosterDelegate *m_delegate = nullptr;
    QMenu m_rowMenu;
};
