/*
 * Gathers the chat status, memo, team and tracking entries into one menu. Attach installs an event
 * filter that opens the menu at a left press on the status label, so Attach must run before any
 * press or PopupAt.
 */
#include "userstatusmenu.h"

#include <QLabel>
#include <QMouseEvent>

UserStatusMenu::UserStatusMenu(QObject *parent)
    : QObject(parent)
{ }

void UserStatusMenu::Attach(QLabel *label, const Entries &entries)
{
    m_label = label;
    m_menu.addMenu(entries.chatStatus);
    m_menu.addAction(entries.memo);
    m_menu.addMenu(entries.teams);
    m_menu.addAction(entries.tracking);
    label->installEventFilter(this);
}

void UserStatusMenu::PopupAt(const QPoint &labelPos)
{
    m_menu.popup(m_label->mapToGlobal(labelPos));
}

bool UserStatusMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            PopupAt(mouse->pos());
    }
    // The press is not consumed, so the label still receives it.
    return QObject::eventFilter(watched, event);
}
