/*
 * Joins the RosterManager model, the ListWidgetManager that draws it, and a RosterDelegate that
 * draws row buttons. SetWidgets must run before any method that touches the list or team box,
 * because both pointers are null until then. Button clicks from the delegate arrive in
 * OnItemMenuRequest. The row menu acts on the current row. Conversations leave through the two
 * signals for the window to handle. Redraw reads the grouping and offline options from the tray
 * each time, so a change there shows on the next redraw.
 */
#include "rosterview.h"

#include "actionlog.h"
#include "listwidgetmanager.h"
#include "rosterroles.h"
#include "trayicon.h"
#include "weblinks.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>

RosterView::RosterView(RosterManager &roster, ListWidgetManager &listManager, WebLinks &links,
    TrayIcon &tray, ActionLog &log, QObject *parent)
    : QObject(parent)
    , m_roster(roster)
    , m_listManager(listManager)
    , m_links(links)
    , m_tray(tray)
    , m_log(log)
{
    // The entries keep the window's translations.
    m_rowMenu.addAction(QCoreApplication::translate("RosterWindow", "Start  conversation"), this,
        [this] { emit ConversationWithCurrent(); });
    // This entry works on the list's current row through OpenCurrentWorkDiary, not on the row
    // whose menu button was pressed.
    m_rowMenu.addAction(QCoreApplication::translate("RosterWindow", "Work diary..."), this,
        &RosterView::OpenCurrentWorkDiary);
}

void RosterView::SetWidgets(QListWidget *list, QComboBox *teamBox)
{
    m_list = list;
    m_teamBox = teamBox;
    // The delegate is parented to the list, so it is deleted with the list.
    m_delegate = new RosterDelegate(list);
    list->setItemDelegate(m_delegate);
    m_listManager.SetListWidget(list);
    m_listManager.SetModel(&m_roster);
    m_listManager.SetTeamsComboBox(teamBox);
    // Whenever the delegate closes an editor, every row's persistent editor is opened again.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, &RosterView::OpenEditors);
    connect(m_delegate, &RosterDelegate::OnItemClickAction, this, &RosterView::OnItemMenuRequest);
}

std::optional<RosterManager::ROSTER_ITEM> RosterView::MemberAt(int roomId, int memberId) const
{
    const RosterManager::ROSTER_ITEM member = m_roster.GetMember(roomId, memberId);
    // The member is treated as absent when GetMember returns a negative memberId, and callers get
    // no value.
    if (member.memberId < 0)
        return std::nullopt;
    return member;
}

std::optional<RosterManager::ROSTER_ITEM> RosterView::CurrentMember() const
{
    // With no current row there is no member; the list pointer must already be set by SetWidgets.
    const QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return std::nullopt;
    return MemberAt(
        item->data(RosterRole::RoomId).toInt(), item->data(RosterRole::MemberId).toInt());
}

void RosterView::Redraw()
{
    m_listManager.SetShowGroups(m_tray.GroupUsersByTeam());
    m_listManager.SetShowOffline(m_tray.ShowOfflineUsers());
    m_listManager.FullRedraw();
}

void RosterView::OnItemMenuRequest(
    int groupID, int contactID, RosterDelegate::BUTTON_TYPES button, QPoint mouseArea)
{
    switch (button) {
    case RosterDelegate::BUTTON_MENU:
        // The delegate gives mouseArea in viewport coordinates; it is mapped to screen coordinates
        // for the popup.
        m_rowMenu.popup(m_list->viewport()->mapToGlobal(mouseArea));
        break;
    case RosterDelegate::BUTTON_WORK_DIARY:
        // The member id goes first and the team id second, the same order OpenCurrentWorkDiary
        // uses.
        m_links.OpenWorkDiary(contactID, groupID);
        break;
    case RosterDelegate::BUTTON_CHAT:
        // A chat click on a row whose member has left the roster emits nothing.
        if (const auto member = MemberAt(groupID, contactID))
            emit ConversationWith(*member);
        break;
    default:
        break;
    }
}

void RosterView::OpenCurrentWorkDiary()
{
    const QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    m_links.OpenWorkDiary(
        item->data(RosterRole::MemberId).toInt(), item->data(RosterRole::RoomId).toInt());
}

void RosterView::OpenEditors()
{
    // Each row, team rows included, gets its persistent editor back; the viewport is then
    // repainted once.
    for (int i = 0; i < m_list->count(); ++i)
        m_list->openPersistentEditor(m_list->item(i));
    m_list->viewport()->update();
}

void RosterView::ShowOfflineChanged()
{
    m_log.Write("Change offline users state in roster render");
    Redraw();
}

void RosterView::ExpandAll()
{
    // The manager's expansion state changes first, and the redraw then applies it to the list.
    m_listManager.ExpandAll();
    Redraw();
}

void RosterView::CollapseAll()
{
    m_listManager.CollapseAll();
    Redraw();
}

void RosterView::Clear()
{
    // The team box and list rows are emptied before the model they were drawn from.
    m_teamBox->clear();
    m_list->clear();
    m_roster.Clear();
}
