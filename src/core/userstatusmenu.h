#pragma once

#include <QMenu>
#include <QObject>

class QAction;
class QLabel;

// The menu of the user's status label: chat status, memo, team and tracking. A left button
// press on the label or its context menu request opens it.
class UserStatusMenu : public QObject
{
    Q_OBJECT

public:
    struct Entries
    {
        QMenu *chatStatus = nullptr;
        QAction *memo = nullptr;
        QMenu *teams = nullptr;
        QAction *tracking = nullptr;
    };

    explicit UserStatusMenu(QObject *parent = nullptr);

    void Attach(QLabel *label, const Entries &entries);
    // Opens the menu at a point of the label.
    void PopupAt(const QPoint &labelPos);
    QMenu &Menu() { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QMenu m_menu;
};
