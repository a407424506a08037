/*
 * Holds one chat connection and a list of guarded pointers to conversation windows for the
 * signed-in user. Incoming messages go through OnChatMessageRecived: server broadcasts become
 * balloons, and a message for a visible window goes to that window. A message from a known roster
 * member with no window is appended to that member's history file and remembered, so a click on
 * the balloon opens the conversation. Windows are matched by the contact's user name among visible
 * windows only. The controller filters their show and hide events and, on the next turn of the
 * event loop, emits the open-window count when it differs from the count last told.
 */
#include "chatcontroller.h"

#include "actionlog.h"
#include "chathistoryfile.h"
#include "chatwindowdialog.h"

#include <QEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChatController, "kw.core.chat")

namespace {

constexpr int BalloonMsecs = 10000;

} // namespace

ChatController::ChatController(RosterManager &roster, ActionLog &log, QObject *parent)
    : QObject(parent)
    , m_roster(roster)
    , m_log(log)
{
    m_own.roomId = -1;
    connect(&m_client, &ChatClient::MessageRecived, this, &ChatController::OnChatMessageRecived);
    connect(&m_client, &ChatClient::OnConnectionStateChange, this,
        &ChatController::OnChatConnectionStateChange);
}

ChatController::~ChatController()
{
    CloseWindows();
}

void ChatController::OnSignedIn(const RestAPI::SecurityUserInfo &user)
{
    // Reset to a default item first, so that no field from a previous user survives a new sign-in.
    m_own = RosterManager::ROSTER_ITEM();
    m_own.memberId = user.memberId;
    m_own.roomId = -1;
    m_own.fullName = user.fullName;
    m_own.userName = user.userName;
    m_log.Write(QStringLiteral("Start connect to jabber server"));
    m_client.ConnectToChat(user.userName, user.password);
}

void ChatController::OnSignOut()
{
    m_client.DisconnectFromChat();
    // the next user must not see or write this user's conversations
    CloseWindows();
    // A balloon clicked after sign-out then opens nothing.
    m_balloonMember.reset();
}

void ChatController::OnExit()
{
    OnSignOut();
}

void ChatController::CloseWindows()
{
    // A QPointer is null for a window already destroyed elsewhere. Deleting a live window emits
    // destroyed, which queues a count update.
    for (const QPointer<ChatWindowDialog> &window : qAsConst(m_windows))
        if (window)
            delete window.data();
    m_windows.clear();
}

int ChatController::OpenChatWindowCount() const
{
    return OpenWindows().size();
}

QList<ChatWindowDialog *> ChatController::OpenWindows() const
{
    QList<ChatWindowDialog *> open;
    // Only visible windows count, so both the count and FindWindow ignore a hidden window that is
    // still alive.
    for (const QPointer<ChatWindowDialog> &window : m_windows)
        if (window && window->isVisible())
            open.append(window);
    return open;
}

bool ChatController::eventFilter(QObject *watched, QEvent *event)
{
    // Counted once the show or hide has been done.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        QMetaObject::invokeMethod(
            this, [this] { TellWindowCount(); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void ChatController::TellWindowCount()
{
    const int count = OpenChatWindowCount();
    // Only changes are emitted. For example, with 2 windows told, a hide and a show that both
    // happen before the queued calls run leave both calls seeing 2, so nothing is emitted.
    if (count == m_toldWindowCount)
        return;
    m_toldWindowCount = count;
    emit OpenChatWindowCountChanged(count);
}

ChatWindowDialog *ChatController::FindWindow(const QString &userName) const
{
    for (ChatWindowDialog *window : OpenWindows())
        if (window->Contact().userName == userName)
            return window;
    return nullptr;
}

void ChatController::StartConversation(const QString &textMessage)
{
    std::optional<RosterManager::ROSTER_ITEM> item;
    if (m_currentMember)
        item = m_currentMember();
    // Nothing opens when no current-member callback is set or when it yields no member.
    if (!item)
        return;
    OpenConversation(*item, textMessage, QStringLiteral("Show chat with user"));
}

void ChatController::StartConversation()
{
    StartConversation(QString());
}

ChatWindowDialog *ChatController::StartConversation(const RosterManager::ROSTER_ITEM &item)
{
    return StartConversation(item, QString());
}

ChatWindowDialog *ChatController::StartConversation(
    const RosterManager::ROSTER_ITEM &item, const QString &textMessage)
{
    return OpenConversation(item, textMessage, QStringLiteral("Show chat from startConversation"));
}

ChatWindowDialog *ChatController::OpenConversation(
    const RosterManager::ROSTER_ITEM &item, const QString &textMessage, const QString &logText)
{
    m_log.Write(logText);
    // one window per contact, so that a message is stored once
    if (ChatWindowDialog *open = FindWindow(item.userName)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    // Drops the null pointers of windows already destroyed, so the list does not keep growing with
    // closed conversations.
    m_windows.removeAll(nullptr);
    auto *window = new ChatWindowDialog;
    window->setObjectName(QStringLiteral("ChatDialog"));
    window->SetupConversation(&m_client, m_own, item, textMessage);
    m_windows.append(window);
    // Shown by its setup already; later shows, hides and the close are watched.
    window->installEventFilter(this);
    connect(
        window, &QObject::destroyed, this, [this] { TellWindowCount(); }, Qt::QueuedConnection);
    // The first show happened inside the setup, before the filter was installed, so this first
    // count update is queued here.
    QMetaObject::invokeMethod(
        this, [this] { TellWindowCount(); }, Qt::QueuedConnection);
    m_log.Write(QStringLiteral("Chat was showed"));
    return window;
}

void ChatController::OnChatMessageRecived(QString from, QString messageText)
{
    m_log.Write(120);
    if (m_client.IsServerAddress(from)) {
        emit ShowBalloon(tr("Broadcast message:"), messageText, BalloonMsecs);
        return;
    }
    // An empty result means the sender is outside the chat domain. Trimming keeps stray spaces
    // from blocking a match against a contact's user name.
    const QString userName = m_client.SenderUserName(from).trimmed();
    if (userName.isEmpty()) {
        qCWarning(lcChatController)
            << "chat message from an address outside the chat domain dropped:" << from;
        return;
    }
    if (ChatWindowDialog *window = FindWindow(userName)) {
        window->OnMessageRecieved(from, messageText);
        // The message is delivered in both cases; a balloon is added only when the window is
        // minimized.
        if (window->isMinimized())
            emit ShowBalloon(
                tr("New message from ") + window->Contact().fullName, messageText, BalloonMsecs);
        return;
    }
    const RosterManager::ROSTER_ITEM member = m_roster.FindMemberByUserName(userName);
    // A memberId of -1 marks a name the roster does not know. Only a balloon is shown, and the
    // remembered member is cleared so that a click cannot open an older conversation.
    if (member.memberId == -1) {
        m_balloonMember.reset();
        emit ShowBalloon(tr("New message from: ") + userName, messageText, BalloonMsecs);
        return;
    }
    // No window holds this message, so it is written straight to the member's history file.
    ChatHistoryFile::Append(ChatWindowDialog::HistoryFilePath(member),
        { member.roomId, member.memberId, QDateTime::currentDateTime(), member.fullName,
            messageText });
    m_balloonMember = member;
    emit ShowBalloon(tr("New message from: ") + member.fullName, messageText, BalloonMsecs);
}

void ChatController::OnChatConnectionStateChange(bool state)
{
    if (!state)
        qCDebug(lcChatController) << "Disconnected from xmpp server";
}

void ChatController::OnBalloonClicked()
{
    if (!m_balloonMember)
        return;
    // Copied and cleared before opening, so a second click on the same balloon does nothing.
    const RosterManager::ROSTER_ITEM member = *m_balloonMember;
    m_balloonMember.reset();
    StartConversation(member);
}
