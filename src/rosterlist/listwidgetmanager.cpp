/*
 * Turns the roster model's teams and members into list widget rows and keeps the rows, the model
 * and the teams combo box in step. Rows start from one of two shared looks built from the
 * appearance settings, and each row adds only the values its own member needs, such as status
 * texts, pictures and offline styling. The first load and any load of a new shape rebuild the
 * whole list. A load of the same shape, an avatar load and a snapshot load instead patch the rows
 * found by room and member id and write the changes back to the model. The refresh methods return
 * early while the list, model or combo they need is not set.
 */
#include "listwidgetmanager.h"

#include "rosteraccessible.h"
#include "rosterroles.h"
#include "statustraits.h"

#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QModelIndex>
#include <QPair>
#include <QScrollBar>
#include <QSet>

using Group = RosterManager::ROSTER_GROUP;
using Member = RosterManager::ROSTER_ITEM;

namespace {

// Writes four consecutive roles starting at firstRole: family, point size, bold, italic. The role
// numbers are laid out that way, e.g. FontFamily 64 through FontItalic 67, or TimeFontFamily 711
// through TimeFontItalic 714.
void SetFontRoles(QListWidgetItem *item, int firstRole, const RosterAppearance::FONT &font)
{
    item->setData(firstRole, font.family);
    item->setData(firstRole + 1, font.pointSize);
    item->setData(firstRole + 2, font.bold);
    item->setData(firstRole + 3, font.italic);
}

// Uses the same four-role layout as SetFontRoles, but fills a shared look instead of a single row.
void InsertFontRoles(RosterRow::Shared &look, int firstRole, const RosterAppearance::FONT &font)
{
    look.insert(firstRole, font.family);
    look.insert(firstRole + 1, font.pointSize);
    look.insert(firstRole + 2, font.bold);
    look.insert(firstRole + 3, font.italic);
}

// Gives the row back the look's value of role where the row holds one of its own.
void UseSharedValue(QListWidgetItem *item, int role)
{
    // The qualified call reads only the row's own value and skips the look's. Clearing it with an
    // invalid QVariant lets the look's value show through again; a row without its own value is
    // left as it is.
    if (item->QListWidgetItem::data(role).isValid())
        item->setData(role, QVariant());
}

bool HasPicture(const RosterPicture &picture)
{
    // A null picture reports zero width and height, so it counts as no picture, and so does a
    // picture with a zero side.
    return picture.width() > 0 && picture.height() > 0;
}

// The status colours as row values, made once and shared by the rows.
QVariant StatusColorValue(RosterManager::STATUS status)
{
    // Built once on the first call, for each status value from STATUS_ONLINE_TRACKING through
    // STATUS_CACHED, so rows reuse the same stored colour values.
    static const QHash<int, QVariant> values = [] {
        QHash<int, QVariant> made;
        for (int s = RosterManager::STATUS_ONLINE_TRACKING; s <= RosterManager::STATUS_CACHED; ++s)
            made.insert(s, ListWidgetManager::StatusColor(RosterManager::STATUS(s)));
        return made;
    }();
    const auto found = values.constFind(int(status));
    // A status outside that range still gets its colour, but made anew on each call.
    return found != values.constEnd() ? found.value()
                                      : QVariant(ListWidgetManager::StatusColor(status));
}

} // namespace

ListWidgetManager::ListWidgetManager(QObject *parent)
    : QObject(parent)
{
    // Builds both shared looks from the initial appearance members, so rows made before any
    // SetAppearance call still have a look.
    SetGroupAppearance(m_group);
    SetMemberAppearance(m_member);
}

void ListWidgetManager::SetListWidget(QListWidget *list)
{
    m_list = list;
    // A null list only clears the pointer, and the refresh methods then return early.
    if (!list)
        return;
    // A name already given elsewhere is kept; only an empty name gets the default.
    if (list->accessibleName().isEmpty())
        list->setAccessibleName(tr("Roster"));
    RosterAccessible::Install(list);
}

void ListWidgetManager::SetModel(RosterManager *model)
{
    m_model = model;
}

void ListWidgetManager::SetTeamsComboBox(QComboBox *combo)
{
    m_combo = combo;
}

void ListWidgetManager::SetAppearance(const RosterAppearance &appearance)
{
    SetGroupAppearance(appearance.group);
    SetMemberAppearance(appearance.member);
}

void ListWidgetManager::SetGroupAppearance(const RosterAppearance::GROUP_APPEARANCE &appearance)
{
    m_group = appearance;
    // Makes a fresh look object instead of changing the one held. Only rows created after this
    // call are handed the new one.
    auto look = std::make_shared<RosterRow::Shared>();
    InsertFontRoles(*look, RosterRole::FontFamily, appearance.font);
    look->insert(RosterRole::TextColor, appearance.textColor);
    look->insert(RosterRole::RowHeight, appearance.rowHeight);
    look->insert(RosterRole::BackgroundColor, appearance.background);
    look->insert(RosterRole::BorderColor, appearance.border);
    m_groupLook = look;
    // The arrow pictures stay outside the look because each group row picks one according to its
    // expanded state.
    m_expandedPicture = appearance.expandedPicture;
    m_collapsedPicture = appearance.collapsedPicture;
}

void ListWidgetManager::SetMemberAppearance(const RosterAppearance::MEMBER_APPEARANCE &appearance)
{
    m_member = appearance;
    auto look = std::make_shared<RosterRow::Shared>();
    // The name's colour and font of members that are not offline; offline rows hold their own.
    InsertFontRoles(*look, RosterRole::FontFamily, appearance.nameFont);
    look->insert(RosterRole::TextColor, appearance.nameColor);
    InsertFontRoles(*look, RosterRole::StatusFontFamily, appearance.statusFont);
    InsertFontRoles(*look, RosterRole::TimeFontFamily, appearance.timeFont);
    look->insert(RosterRole::RowHeight, appearance.rowHeight);
    look->insert(RosterRole::TallRowHeight, appearance.tallRowHeight);
    look->insert(RosterRole::MemoColor, appearance.memoColor);
    look->insert(RosterRole::BackgroundColor, appearance.selectionBackground);
    look->insert(RosterRole::BorderColor, appearance.selectionBorder);
    look->insert(RosterRole::ChatPicture, appearance.chatPicture);
    look->insert(RosterRole::WorkDiaryPicture, appearance.workDiaryPicture);
    m_memberLook = look;
    // The plain name colour is kept for items that are not RosterRow rows. The offline colours and
    // the menu icon are set row by row from the member's status.
    m_nameColor = appearance.nameColor;
    m_offlineNameColor = appearance.offlineNameColor;
    m_offlineStatusColor = appearance.offlineStatusColor;
    m_menuPicture = appearance.contextMenuPicture;
}

// ---- row operations -------------------------------------------------------------------------

void ListWidgetManager::Redraw(
    QListWidget *list, const QList<Group> &groups, bool showGroups, bool showOffline) const
{
    if (!list)
        return;
    // Clears every row and rebuilds the list from groups. Selection and scroll position are left
    // to the caller to restore.
    list->clear();
    for (const Group &group : groups) {
        if (showGroups) {
            // Group rows carry MemberId -1, so FindRow and RowsByMember can find a team by (room
            // id, -1).
            auto *groupRow = new RosterRow(m_groupLook);
            groupRow->setData(RosterRole::IsGroup, true);
            groupRow->setData(RosterRole::Text, GroupText(group));
            groupRow->setData(RosterRole::AccessibleName, group.name);
            groupRow->setData(RosterRole::RoomId, group.roomId);
            groupRow->setData(RosterRole::MemberId, -1);
            groupRow->setData(
                RosterRole::Picture, group.expanded ? m_expandedPicture : m_collapsedPicture);
            list->addItem(groupRow);
        }
        // With groups hidden, every team's members are shown whatever its expanded state. For
        // example, a collapsed team of three members still adds three rows when showGroups is
        // false.
        if (!group.expanded && showGroups)
            continue;
        for (const Member &member : group.members) {
            // Hidden offline members get no row at all, so later in-place patches find nothing to
            // update for them.
            if (!showOffline && member.status == RosterManager::STATUS_OFFLINE)
                continue;
            auto *row = new RosterRow(m_memberLook);
            row->setData(RosterRole::RoomId, group.roomId);
            row->setData(RosterRole::MemberId, member.memberId);
            row->setData(RosterRole::IsGroup, false);
            // For offline members this colour is replaced by ApplyStatusAppearance below.
            row->setData(RosterRole::StatusColor, StatusColorValue(member.status));
            row->setData(RosterRole::Text, member.fullName);
            row->setData(RosterRole::StatusText, StatusText(member.status));
            row->setData(RosterRole::TimeText, member.timeText);
            SetActivityPicture(row, member);
            ApplyStatusAppearance(row, member);
            // Written last, so the row keeps the member's own room id rather than the group's.
            row->setData(RosterRole::RoomId, member.roomId);
            row->setData(RosterRole::MemberId, member.memberId);
            list->addItem(row);
        }
    }
}

void ListWidgetManager::RemoveDuplicateMembers(QListWidget *list)
{
    if (!list)
        return;
    QSet<int> seen;
    // The index advances only when the item stays, because takeItem shifts the following rows up
    // into the same index.
    for (int row = 0; row < list->count();) {
        const QListWidgetItem *item = list->item(row);
        const int memberId = item->data(RosterRole::MemberId).toInt();
        // Group rows and rows with MemberId -1 always stay. Among member rows, the first row for
        // each member id is kept; e.g. member 7 listed in teams 1 and 2 keeps only its team 1 row.
        if (IsGroupRow(item) || memberId == -1) {
            ++row;
        } else if (seen.contains(memberId)) {
            delete list->takeItem(row);
        } else {
            seen.insert(memberId);
            ++row;
        }
    }
}

int ListWidgetManager::FindRow(QListWidget *list, int roomId, int memberId)
{
    if (!list)
        return -1;
    // A linear scan where the first row matching both ids wins. A team row is found by passing
    // memberId -1.
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        if (item->data(RosterRole::RoomId).toInt() == roomId
            && item->data(RosterRole::MemberId).toInt() == memberId)
            return row;
    }
    return -1;
}

QHash<ListWidgetManager::RowKey, QListWidgetItem *> ListWidgetManager::RowsByMember() const
{
    QHash<RowKey, QListWidgetItem *> rows;
    // Returns an empty index while no list is set.
    if (!m_list)
        return rows;
    rows.reserve(m_list->count());
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const RowKey key(
            item->data(RosterRole::RoomId).toInt(), item->data(RosterRole::MemberId).toInt());
        // When two rows share a key, the one earlier in list order is kept.
        if (!rows.contains(key))
            rows.insert(key, item);
    }
    return rows;
}

void ListWidgetManager::SetRowData(QListWidget *list, int row, int role, const QVariant &value)
{
    // A null list or an out-of-range row is ignored without a message.
    if (list && row >= 0 && row < list->count())
        list->item(row)->setData(role, value);
}

bool ListWidgetManager::IsGroupRow(const QListWidgetItem *item)
{
    // A null item, or a row without the IsGroup role, counts as a member row.
    return item && item->data(RosterRole::IsGroup).toBool();
}

QList<int> ListWidgetManager::RowIds(const QListWidgetItem *item)
{
    if (!item)
        return {};
    // A team row gives one id, [roomId]; a member row gives two, [roomId, memberId].
    if (IsGroupRow(item))
        return { item->data(RosterRole::RoomId).toInt() };
    return { item->data(RosterRole::RoomId).toInt(), item->data(RosterRole::MemberId).toInt() };
}

void ListWidgetManager::SetActivityPicture(QListWidgetItem *item, const Member &member)
{
    // When the picture is empty or the member is offline, the row's existing activity values are
    // left untouched. Callers that need them cleared must clear them themselves.
    if (!item || member.activityPicture.width() < 1
        || member.status == RosterManager::STATUS_OFFLINE)
        return;
    item->setData(RosterRole::ActivityPicture, QVariant::fromValue(member.activityPicture));
    item->setData(RosterRole::IsWorking, member.isWorking);
}

void ListWidgetManager::ApplyStatusAppearance(QListWidgetItem *item, const Member &member) const
{
    if (!item)
        return;
    // Selection colours, buttons, the status font and the name look of members that are not
    // offline are the look's, shared by all rows.
    item->setData(RosterRole::Picture, QVariant::fromValue(member.avatar));
    item->setData(RosterRole::AccessibleName, AccessibleName(member));
    // Offline rows hide the buttons, are dimmed, and take the offline colours and font. Plain
    // online, idle and do-not-disturb rows show the buttons but stay dimmed and carry no memo.
    // Every other status, such as the tracking ones and cached, is not dimmed and shows the
    // member's memo.
    switch (member.status) {
    case RosterManager::STATUS_OFFLINE:
        item->setData(RosterRole::TextColor, m_offlineNameColor);
        item->setData(RosterRole::StatusColor, m_offlineStatusColor);
        SetFontRoles(item, RosterRole::FontFamily, m_member.offlineNameFont);
        item->setData(RosterRole::ButtonsShown, false);
        item->setData(RosterRole::Dimmed, true);
        // A row patched in place from another status loses its menu icon and memo too.
        item->setData(RosterRole::MenuPicture, QVariant());
        item->setData(RosterRole::Memo, QVariant());
        break;
    case RosterManager::STATUS_ONLINE:
    case RosterManager::STATUS_IDLE:
    case RosterManager::STATUS_DND:
        item->setData(RosterRole::ButtonsShown, true);
        item->setData(RosterRole::MenuPicture, m_menuPicture);
        item->setData(RosterRole::Dimmed, true);
        item->setData(RosterRole::Memo, QVariant());
        break;
    default:
        item->setData(RosterRole::ButtonsShown, true);
        item->setData(RosterRole::MenuPicture, m_menuPicture);
        item->setData(RosterRole::Dimmed, false);
        item->setData(RosterRole::Memo, member.memo);
        break;
    }
}

// The name colour and font of the status, as a redraw leaves them.
void ListWidgetManager::ApplyNameAppearance(
    QListWidgetItem *item, RosterManager::STATUS status) const
{
    // Unlike ApplyStatusAppearance, this needs a non-null item. Offline rows get the offline
    // colour and font explicitly. RosterRow rows drop their own name font roles and text colour so
    // the look's values show again. Any other item type gets the plain colour and font set
    // directly.
    if (status == RosterManager::STATUS_OFFLINE) {
        item->setData(RosterRole::TextColor, m_offlineNameColor);
        SetFontRoles(item, RosterRole::FontFamily, m_member.offlineNameFont);
    } else if (item->type() == RosterRow::Type) {
        for (int role = RosterRole::FontFamily; role <= RosterRole::FontFamily + 3; ++role)
            UseSharedValue(item, role);
        UseSharedValue(item, RosterRole::TextColor);
    } else {
        item->setData(RosterRole::TextColor, m_nameColor);
        SetFontRoles(item, RosterRole::FontFamily, m_member.nameFont);
    }
}

QString ListWidgetManager::GroupText(const Group &group)
{
    // For example, name "Sales" with description "EU" gives "Sales (EU)"; an empty description
    // still gives "Sales ()".
    return group.name + " (" + group.description + ")";
}

QString ListWidgetManager::AccessibleName(const Member &member)
{
    // The full name followed by the translated status label, e.g. "<full name>, ONLINE".
    return tr("%1, %2", "member row read aloud: full name, status")
        .arg(member.fullName, StatusText(member.status));
}

QString ListWidgetManager::StatusText(RosterManager::STATUS status)
{
    return StatusTraits::Of(status).label;
}

QColor ListWidgetManager::StatusColor(RosterManager::STATUS status)
{
    return StatusTraits::Of(status).color;
}

QString ListWidgetManager::StatusStyleSheet(RosterManager::STATUS status)
{
    return StatusTraits::StyleSheet(status);
}

// ---- combo box of teams ---------------------------------------------------------------------

QString ListWidgetManager::TeamCountText(int count)
{
    // A count of 1 gives "1 team"; 0 and 3 give "0 teams" and "3 teams".
    return count == 1 ? tr("1 team") : tr("%1 teams").arg(count);
}

bool ListWidgetManager::ComboListsTeams(const QList<Group> &groups) const
{
    // Needs a non-null combo, which RebuildTeamsCombo checks first. Names must match in order and
    // an entry must be selected, so a combo with no selection is always rebuilt.
    if (m_combo->currentIndex() < 0 || m_combo->count() != groups.size())
        return false;
    for (int i = 0; i < groups.size(); ++i) {
        if (m_combo->itemText(i) != groups.at(i).name)
            return false;
    }
    return true;
}

void ListWidgetManager::RebuildTeamsCombo()
{
    if (!m_combo || !m_model)
        return;
    const QList<Group> groups = m_model->GetGroups();
    // The same teams: a rebuild would end with the same entries and the same selection.
    if (ComboListsTeams(groups)) {
        // The count is emitted even when nothing changed, so each call sends exactly one signal.
        emit TeamCountChanged(TeamCountText(m_combo->count()));
        return;
    }
    const int oldIndex = m_combo->currentIndex();
    const QString oldText = m_combo->currentText();
    const int oldCount = m_combo->count();
    // Clearing drops the selection; it is restored below from the old index and text.
    m_combo->clear();
    for (const Group &group : groups) {
        m_combo->addItem(group.name);
        // With m_tracking set, the entry matching the old selection's text is selected as it is
        // added. The steps below may still move the selection.
        if (m_tracking && group.name == oldText)
            m_combo->setCurrentIndex(m_combo->count() - 1);
    }
    if (oldIndex >= 0) {
        // When the count is unchanged, the old position is restored even if its name changed; e.g.
        // A,B,C with B selected becoming A,X,C selects X. Otherwise the old name is searched for,
        // and if it is gone the selection stays where adding left it.
        if (m_combo->count() == oldCount) {
            m_combo->setCurrentIndex(oldIndex);
        } else {
            const int index = m_combo->findText(oldText);
            if (index >= 0)
                m_combo->setCurrentIndex(index);
        }
    }
    emit TeamCountChanged(TeamCountText(m_combo->count()));
}

// ---- refresh procedures ---------------------------------------------------------------------

void ListWidgetManager::FullRedraw()
{
    if (!m_list || !m_model)
        return;
    // The selection is restored by position, not by member, so after rows above it come or go the
    // same index may point at another row. For example, a selected row 4 stays row 4 as long as at
    // least 5 rows remain.
    const int current = m_list->currentRow();
    RebuildTeamsCombo();
    Redraw(m_list, m_model->GetGroups(), m_showGroups, m_showOffline);
    // With groups hidden, a member listed under two teams would appear twice, so the extra rows
    // are removed.
    if (!m_showGroups)
        RemoveDuplicateMembers(m_list);
    if (current >= 0 && current < m_list->count())
        m_list->setCurrentRow(current);
}

void ListWidgetManager::FullRedrawKeepingScroll()
{
    if (!m_list)
        return;
    const int scroll = m_list->verticalScrollBar()->value();
    FullRedraw();
    // The new rows are laid out at once so that the scroll range allows the old position.
    m_list->doItemsLayout();
    m_list->verticalScrollBar()->setValue(scroll);
}

void ListWidgetManager::FirstLoad(const QList<Group> &apiGroups)
{
    if (!m_model)
        return;
    Log(QStringLiteral("First list load - read team members"));
    m_model->SetGroups(apiGroups, true);
    Log(QStringLiteral("Read team members - ok. Full roster readraw"));
    // The model is filled first because FullRedraw reads its rows from the model.
    FullRedraw();
    Log(QStringLiteral("Full readraw completed"));
}

void ListWidgetManager::NextLoad(const QList<Group> &apiGroups)
{
    if (!m_model)
        return;
    Log(QStringLiteral("Get next list load"));
    // When the model reports the same shape, rows are patched in place and selection and scroll
    // are kept. Otherwise the model is replaced and the whole list is rebuilt.
    if (m_model->HasSameShape(apiGroups)) {
        Log(QStringLiteral("Start checking for roster updates"));
        UpdateInPlace(apiGroups);
        Log(QStringLiteral("Checking completed"));
    } else {
        Log(QStringLiteral("Need full roster redraw. Read roster from API object"));
        m_model->SetGroups(apiGroups, false);
        Log(QStringLiteral("Start roster redraw"));
        FullRedraw();
        Log(QStringLiteral("Roster readraw completed"));
    }
    // Runs in both branches. After a full redraw the combo already matches the model's names, so
    // this returns early unless the combo has no selection.
    RebuildTeamsCombo();
}

void ListWidgetManager::UpdateInPlace(const QList<Group> &apiGroups)
{
    if (!m_list || !m_model)
        return;
    // The rows are found only when some team or member changed.
    QHash<RowKey, QListWidgetItem *> rows;
    bool rowsFound = false;
    // The row index is built on the first lookup only, so a load with no changes never scans the
    // list.
    const auto rowOf = [&](int roomId, int memberId) {
        if (!rowsFound) {
            rows = RowsByMember();
            rowsFound = true;
        }
        return rows.value(qMakePair(roomId, memberId));
    };

    for (const Group &group : apiGroups) {
        const int index = m_model->GroupIndex(group.roomId);
        // Teams unknown to the model are skipped. A team's text is patched only when its name or
        // description changed.
        if (index >= 0) {
            Group held = m_model->GetGroup(group.roomId);
            if (held.name != group.name || held.description != group.description) {
                held.name = group.name;
                held.description = group.description;
                m_model->ReplaceGroupAt(index, held);
                // The team row is keyed by (room id, -1). With groups hidden there is no such row,
                // and only the model is updated.
                if (QListWidgetItem *row = rowOf(group.roomId, -1)) {
                    row->setData(RosterRole::Text, GroupText(held));
                    row->setData(RosterRole::AccessibleName, held.name);
                }
            }
        }
        for (const Member &next : group.members) {
            const Member *held = m_model->FindMember(next.roomId, next.memberId);
            // Members unknown to the model, or returned with id -1, are skipped.
            if (!held || held->memberId == -1)
                continue;
            // A new activity picture counts as a change only when none is held. Replacing a held
            // picture with a different one is left to SnapshotsLoaded.
            if (next.isWorking == held->isWorking && next.memo == held->memo
                && next.status == held->status && next.fullName == held->fullName
                && next.timeText == held->timeText
                && (HasPicture(held->activityPicture) || !HasPicture(next.activityPicture)))
                continue; // unchanged
            Member current = *held;
            // The row may be null, e.g. for a hidden offline member; the model is still updated
            // for most fields.
            QListWidgetItem *row = rowOf(current.roomId, current.memberId);
            bool changed = false;
            if (next.isWorking != current.isWorking) {
                // Kept in the model as well, so a later redraw from the model agrees.
                current.isWorking = next.isWorking;
                changed = true;
                if (row)
                    row->setData(RosterRole::IsWorking, current.isWorking);
            }
            if (next.memo != current.memo) {
                current.memo = next.memo;
                // The memo is shown on the row only while the member is working; otherwise it is
                // only stored.
                if (current.isWorking && row)
                    row->setData(RosterRole::Memo, current.memo);
                changed = true;
            }
            if (next.timeText != current.timeText) {
                current.timeText = next.timeText;
                if (row)
                    row->setData(RosterRole::TimeText, current.timeText);
                changed = true;
            }
            // This step needs a row: without one, the picture is not stored in the model either.
            if (!HasPicture(current.activityPicture) && HasPicture(next.activityPicture) && row) {
                current.activityPicture = next.activityPicture;
                SetActivityPicture(row, current);
                changed = true;
            }
            // A status or name change reapplies every status-dependent value, because the old
            // status may have left offline colours, fonts or a missing menu icon on the row.
            if (next.status != current.status || next.fullName != current.fullName) {
                current.status = next.status;
                if (next.fullName != current.fullName) {
                    current.fullName = next.fullName;
                    if (row)
                        row->setData(RosterRole::Text, current.fullName);
                }
                if (row) {
                    row->setData(RosterRole::StatusText, StatusText(current.status));
                    row->setData(RosterRole::StatusColor,
                        current.status == RosterManager::STATUS_OFFLINE
                            ? m_offlineStatusColor
                            : StatusColorValue(current.status));
                    // The name appearance runs first and resets font and colour; the status
                    // appearance then sets the remaining per-status roles. For example, going from
                    // offline to online removes the offline name colour and brings back the
                    // buttons and menu icon.
                    ApplyNameAppearance(row, current.status);
                    ApplyStatusAppearance(row, current);
                }
                changed = true;
            }
            // Only changed members are written back; unchanged ones keep the model's copy as it
            // was.
            if (changed)
                m_model->SetMember(current.roomId, current.memberId, current);
        }
    }
    // Patching adds no rows here, but the same removal of duplicates as in FullRedraw is repeated
    // while groups are hidden.
    if (!m_showGroups)
        RemoveDuplicateMembers(m_list);
}

void ListWidgetManager::AvatarsLoaded(const QList<Group> &apiGroups)
{
    if (!m_list || !m_model)
        return;
    Log(QStringLiteral("Avatars for user's roster list was recieved"));
    Log(QStringLiteral("Read current list"));
    // The old groups are kept so that activity pictures can be carried over once the model is
    // replaced.
    const QList<Group> old = m_model->GetGroups();
    Log(QStringLiteral("Set current list from API object"));
    m_model->SetGroups(apiGroups, true);

    Log(QStringLiteral("Copy avatars"));
    // The avatars the rows show now are copied into the new model members, so the redraw below
    // keeps showing the same avatars. The fresh avatars are applied to the rows afterwards.
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (IsGroupRow(item))
            continue;
        const int roomId = item->data(RosterRole::RoomId).toInt();
        const int memberId = item->data(RosterRole::MemberId).toInt();
        Member member = m_model->GetMember(roomId, memberId);
        if (member.memberId == -1)
            continue;
        member.avatar = item->data(RosterRole::Picture).value<RosterPicture>();
        m_model->SetMember(roomId, memberId, member);
    }

    Log(QStringLiteral("Copy screenshots"));
    for (const Group &group : old) {
        for (const Member &was : group.members) {
            // A picture the old model had but the new one lacks is carried over. The member is
            // then marked working so the redrawn row shows it.
            if (!HasPicture(was.activityPicture))
                continue;
            Member member = m_model->GetMember(was.roomId, was.memberId);
            if (member.memberId == -1 || HasPicture(member.activityPicture))
                continue;
            member.activityPicture = was.activityPicture;
            member.isWorking = true;
            m_model->SetMember(member.roomId, member.memberId, member);
        }
    }

    Log(QStringLiteral("Redraw roster"));
    FullRedraw();

    Log(QStringLiteral("Update avatars"));
    // Indexes the fresh members by (room id, member id) for the row pass below.
    QHash<QPair<int, int>, Member> fresh;
    for (const Group &group : apiGroups) {
        for (const Member &member : group.members)
            fresh.insert(qMakePair(member.roomId, member.memberId), member);
    }
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (IsGroupRow(item))
            continue;
        const QPair<int, int> key(
            item->data(RosterRole::RoomId).toInt(), item->data(RosterRole::MemberId).toInt());
        const auto found = fresh.constFind(key);
        if (found == fresh.constEnd())
            continue;
        // The fresh member, avatar included, replaces the model's copy. Only a carried-over
        // activity picture and its working state are taken from the model.
        Member member = found.value();
        item->setData(RosterRole::Picture, QVariant::fromValue(member.avatar));
        // The activity picture kept from before stays with the member.
        const Member shown = m_model->GetMember(key.first, key.second);
        if (!HasPicture(member.activityPicture) && HasPicture(shown.activityPicture)) {
            member.activityPicture = shown.activityPicture;
            member.isWorking = shown.isWorking;
        }
        m_model->SetMember(key.first, key.second, member);
    }
    Log(QStringLiteral("Turn avatars off"));
}

void ListWidgetManager::SnapshotsLoaded(const QList<Group> &apiGroups)
{
    if (!m_list || !m_model)
        return;
    Log(QStringLiteral("Snapshots for users was recieved.Work with roster list"));
    // The rows are found only when some picture changed.
    QHash<RowKey, QListWidgetItem *> rows;
    bool rowsFound = false;
    for (const Group &group : apiGroups) {
        for (const Member &next : group.members) {
            const Member *held = m_model->FindMember(next.roomId, next.memberId);
            if (!held || held->memberId == -1)
                continue;
            const bool had = HasPicture(held->activityPicture);
            const bool has = HasPicture(next.activityPicture);
            // Members unknown to the model are skipped. So are members with no picture before and
            // after, and members whose picture key is the same before and after.
            if ((!had && !has) || (had && has && next.activityPicture == held->activityPicture))
                continue; // nothing to show anew
            Member current = *held;
            if (!rowsFound) {
                rows = RowsByMember();
                rowsFound = true;
            }
            QListWidgetItem *item = rows.value(qMakePair(current.roomId, current.memberId));
            // A member without a row, such as a hidden offline member, is not updated in the model
            // either.
            if (!item)
                continue;
            // There are three cases: a first picture is shown; a picture that disappears stops the
            // member working and clears the memo and picture; a different picture replaces the old
            // one.
            if (!HasPicture(current.activityPicture)) {
                if (!HasPicture(next.activityPicture))
                    continue;
                current.activityPicture = next.activityPicture;
                SetActivityPicture(item, current);
            } else if (!HasPicture(next.activityPicture)) {
                current.isWorking = false;
                current.memo.clear();
                current.activityPicture = RosterPicture();
                // The row stops showing the old picture and memo at once.
                item->setData(RosterRole::IsWorking, false);
                item->setData(RosterRole::Memo, QString());
            } else if (next.activityPicture == current.activityPicture) {
                continue; // the same picture: nothing to show anew
            } else {
                current.activityPicture = next.activityPicture;
                SetActivityPicture(item, current);
            }
            m_model->SetMember(current.roomId, current.memberId, current);
        }
    }
    Log(QStringLiteral("Snapshots for users was successfully updated"));
}

void ListWidgetManager::RowClicked(const QModelIndex &index)
{
    if (!m_list || !m_model || !index.isValid())
        return;
    // A click on a team row flips its expanded state in the model. Any click, on a team or a
    // member row, ends in a redraw that keeps the scroll position.
    if (index.data(RosterRole::IsGroup).toBool()) {
        const int roomId = index.data(RosterRole::RoomId).toInt();
        const int position = m_model->GroupIndex(roomId);
        if (position < 0)
            return;
        Group group = m_model->GetGroup(roomId);
        group.expanded = !group.expanded;
        m_model->ReplaceGroupAt(position, group);
    }
    FullRedrawKeepingScroll();
}

void ListWidgetManager::ExpandAll()
{
    if (m_model)
        m_model->ExpandAll();
    // Redraws even without a model, in which case FullRedraw returns at once.
    FullRedraw();
}

void ListWidgetManager::CollapseAll()
{
    if (m_model)
        m_model->CollapseAll();
    FullRedraw();
}

void ListWidgetManager::ChangeShowOffline(bool show)
{
    Log(QStringLiteral("Change offline users state in roster render"));
    // Stored before the redraw because FullRedraw reads it.
    m_showOffline = show;
    FullRedraw();
}

void ListWidgetManager::ChangeShowGroups(bool show)
{
    // Stored before the redraw as well; hiding teams also makes the redraw remove duplicate member
    // rows.
    m_showGroups = show;
    FullRedraw();
}
