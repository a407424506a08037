#pragma once

#include "chatclient.h"
#include "restapi.h"
#include "rostermanager.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ActionLog;
class ChatWindowDialog;

// The main window's chat: owns the connection, opens conversation windows, routes incoming
// messages to them by sender, and announces broadcasts and messages without a window.
class ChatController : public QObject
{
    Q_OBJECT

public:
    using CurrentMember = std::function<std::optional<RosterManager::ROSTER_ITEM>()>;

    ChatController(RosterManager &roster, ActionLog &log, QObject *parent = nullptr);
    ~ChatController() override;

    ChatClient &Client() { return m_client; }
    // The member of the roster's current row, for the variants without a member.
    void SetCurrentMember(CurrentMember currentMember)
    {
        m_currentMember = std::move(currentMember);
    }
    int OpenChatWindowCount() const;
    QList<ChatWindowDialog *> OpenWindows() const;

    // Opens (or raises) the conversation with a member, showing textMessage as his message.
    ChatWindowDialog *StartConversation(
        const RosterManager::ROSTER_ITEM &item, const QString &textMessage);
    ChatWindowDialog *StartConversation(const RosterManager::ROSTER_ITEM &item);

signals:
    // A tray balloon with the information icon.
    void ShowBalloon(const QString &title, const QString &text, int msecs);
    // OpenChatWindowCount() changed: a window was shown, hidden or closed.
    void OpenChatWindowCountChanged(int count);

public slots:
    void OnSignedIn(const RestAPI::SecurityUserInfo &user);
    void OnSignOut();
    void OnExit();
    void StartConversation(const QString &textMessage);
    void StartConversation();
    void OnChatMessageRecived(QString from, QString messageText);
    void OnChatConnectionStateChange(bool state);
    // The last "new message" balloon was clicked: open that conversation.
    void OnBalloonClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TellWindowCount();
    ChatWindowDialog *OpenConversation(
        const RosterManager::ROSTER_ITEM &item, const QString &textMessage, const QString &logText);
    ChatWindowDialog *FindWindow(const QString &userName) const;
    void CloseWindows();

    RosterManager &m_roster;
    ActionLog &m_log;
    ChatClient m_client;
    RosterManager::ROSTER_ITEM m_own;
    CurrentMember m_currentMember;
    QList<QPointer<ChatWindowDialog>> m_windows;
    std::optional<RosterManager::ROSTER_ITEM> m_balloonMember;
    int m_toldWindowCount = 0;
};
