#pragma once

#include "rosterappearance.h"
#include "rostermanager.h"
#include "rosterrow.h"

#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QList>
#include <QListWidget>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class QModelIndex;

// Turns the displayed roster model into rows of the roster list (see rosterroles.h for the data
// each row carries) and runs the refresh procedures that merge the API client's roster into the
// model and the list. Every action-log step is reported through ActionLogEntry.
class ListWidgetManager : public QObject
{
    Q_OBJECT

public:
    explicit ListWidgetManager(QObject *parent = nullptr);

    // What is drawn where. The model and the widgets are not owned. The list's rows are read by
    // assistive tools through RosterAccessible; a list without an accessible name gets "Roster".
    void SetListWidget(QListWidget *list);
    QListWidget *ListWidget() const { return m_list; }
    void SetModel(RosterManager *model);
    RosterManager *Model() const { return m_model; }
    void SetTeamsComboBox(QComboBox *combo);

    void SetAppearance(const RosterAppearance &appearance);
    void SetGroupAppearance(const RosterAppearance::GROUP_APPEARANCE &appearance);
    void SetMemberAppearance(const RosterAppearance::MEMBER_APPEARANCE &appearance);
    const RosterAppearance::GROUP_APPEARANCE &GroupAppearance() const { return m_group; }
    const RosterAppearance::MEMBER_APPEARANCE &MemberAppearance() const { return m_member; }

    // View options ("Group users by team", "Show offline users"); they take effect at the next
    // redraw. ChangeShowGroups/ChangeShowOffline also redraw.
    void SetShowGroups(bool show) { m_showGroups = show; }
    void SetShowOffline(bool show) { m_showOffline = show; }
    bool ShowGroups() const { return m_showGroups; }
    bool ShowOffline() const { return m_showOffline; }
    // While tracking, the combo box rebuild keeps the tracked team's entry selected.
    void SetTracking(bool tracking) { m_tracking = tracking; }

    // Refresh procedures, given the API client's list of teams where they need it.
    void FullRedraw();
    void FirstLoad(const QList<RosterManager::ROSTER_GROUP> &apiGroups);
    void NextLoad(const QList<RosterManager::ROSTER_GROUP> &apiGroups);
    void UpdateInPlace(const QList<RosterManager::ROSTER_GROUP> &apiGroups);
    void AvatarsLoaded(const QList<RosterManager::ROSTER_GROUP> &apiGroups);
    void SnapshotsLoaded(const QList<RosterManager::ROSTER_GROUP> &apiGroups);
    void RowClicked(const QModelIndex &index);
    void ExpandAll();
    void CollapseAll();
    void ChangeShowOffline(bool show);
    void ChangeShowGroups(bool show);

    // One entry per team of the model, keeping the selected entry (by position when the count is
    // unchanged, else by text); then TeamCountChanged. Nothing without a combo box.
    void RebuildTeamsCombo();
    static QString TeamCountText(int count);

    // Row operations.
    void Redraw(QListWidget *list, const QList<RosterManager::ROSTER_GROUP> &groups,
        bool showGroups, bool showOffline) const;
    static void RemoveDuplicateMembers(QListWidget *list);
    static int FindRow(QListWidget *list, int roomId, int memberId);
    static void SetRowData(QListWidget *list, int row, int role, const QVariant &value);
    static bool IsGroupRow(const QListWidgetItem *item);
    static QList<int> RowIds(const QListWidgetItem *item);
    static void SetActivityPicture(QListWidgetItem *item, const RosterManager::ROSTER_ITEM &member);
    void ApplyStatusAppearance(
        QListWidgetItem *item, const RosterManager::ROSTER_ITEM &member) const;

    // What a team row shows: "<name> (<description>)".
    static QString GroupText(const RosterManager::ROSTER_GROUP &group);
    // What assistive tools read for a member row: "<full name>, <status label>".
    static QString AccessibleName(const RosterManager::ROSTER_ITEM &member);
    static QString StatusText(RosterManager::STATUS status);
    static QColor StatusColor(RosterManager::STATUS status);
    static QString StatusStyleSheet(RosterManager::STATUS status);

signals:
    void ActionLogEntry(const QString &text);
    void TeamCountChanged(const QString &text);

private:
    using RowKey = QPair<int, int>; // team, member
    void Log(const QString &text) { emit ActionLogEntry(text); }
    void FullRedrawKeepingScroll();
    void ApplyNameAppearance(QListWidgetItem *item, RosterManager::STATUS status) const;
    // The first row of each (team, member), as FindRow finds it.
    QHash<RowKey, QListWidgetItem *> RowsByMember() const;
    // Whether the combo box already lists these teams, in this order, with one selected.
    bool ComboListsTeams(const QList<RosterManager::ROSTER_GROUP> &groups) const;

    QPointer<QListWidget> m_list;
    QPointer<RosterManager> m_model;
    QPointer<QComboBox> m_combo;
    RosterAppearance::GROUP_APPEARANCE m_group;
    RosterAppearance::MEMBER_APPEARANCE m_member;
    // What all team rows and all member rows show alike; values that several rows show, made
    // once so that the rows share them.
    std::shared_ptr<const RosterRow::Shared> m_groupLook;
    std::shared_ptr<const RosterRow::Shared> m_memberLook;
    QVariant m_nameColor;
    QVariant m_offlineNameColor;
    QVariant m_offlineStatusColor;
    QVariant m_menuPicture;
    QVariant m_expandedPicture;
    QVariant m_collapsedPicture;
    bool m_showGroups = true;
    bool m_showOffline = false;
    bool m_tracking = false;
};
