/*
 * Shows one contact's chat: the stored history in the chosen mode, then the live messages. Each
 * sent or received message is written to the contact's history file. SetupConversation must come
 * first, since it sets the own and contact entries, the history path and the client that
 * OnMessageRecieved and SendMessage rely on. Messages become HTML in the chat font and one of four
 * colours, chosen by direction and by whether the message belongs to this session.
 */
#include "chatwindowdialog.h"
#include "ui_chatwindowdialog.h"

#include "settingsprovider.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QXmppUtils.h>

Q_LOGGING_CATEGORY(lcChatWindow, "kw.chat.window")

namespace {

struct ModeLink
{
    int mode;
    const char *target;
    const char *text;
};

// on_historyModeSwitcher_linkActivated matches link targets exactly against these strings. The
// texts are marked for translation here and translated in ShowModeLinks.
const ModeLink ModeLinks[] = {
    { ChatHistoryFile::ModeLastConversation, "url:lastConversation>",
        QT_TRANSLATE_NOOP("ChatWindowDialog", "Last conversation") },
    { ChatHistoryFile::ModeLast50Messages, "url:last50messages",
        QT_TRANSLATE_NOOP("ChatWindowDialog", "Last 50 messages") },
    { ChatHistoryFile::ModeToday, "url:today", QT_TRANSLATE_NOOP("ChatWindowDialog", "Today") },
    { ChatHistoryFile::ModeLastWeek, "url:lastWeek",
        QT_TRANSLATE_NOOP("ChatWindowDialog", "Last week") },
    { ChatHistoryFile::ModeLast30Days, "url:last30days",
        QT_TRANSLATE_NOOP("ChatWindowDialog", "Last 30 days") },
};

} // namespace

ChatWindowDialog::ChatWindowDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ChatWindowDialog)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    ui->messageText->installEventFilter(this);
    connect(ui->chatText, &QTextEdit::textChanged, this, &ChatWindowDialog::MoveDown);
    ShowModeLinks();
}

ChatWindowDialog::~ChatWindowDialog()
{
    delete ui;
}

void ChatWindowDialog::ShowModeLinks()
{
    QStringList links;
    for (const ModeLink &link : ModeLinks) {
        const QString text = tr(link.text).toHtmlEscaped();
        // The current mode's link is shown bold.
        links << QStringLiteral("<a href=\"%1\" style=\"color: #ffffff;\">%2</a>")
                     .arg(QString::fromLatin1(link.target).toHtmlEscaped(),
                         link.mode == m_historyMode ? "<b>" + text + "</b>" : text);
    }
    ui->historyModeSwitcher->setText(
        tr("Show messages from: ").toHtmlEscaped() + links.join(QStringLiteral(" | ")));
}

void ChatWindowDialog::SetupConversation(ChatClient *client, const RosterManager::ROSTER_ITEM &own,
    const RosterManager::ROSTER_ITEM &contact, const QString &text)
{
    m_own = own;
    m_contact = contact;
    m_historyPath = HistoryFilePath(contact);
    setWindowTitle(tr("Kestrelworkshop chat - ") + contact.fullName);
    DisplayHistory();
    // The text that opened the window is shown as the contact's recent message; it is not written
    // to the history here.
    CHAT_MESSAGE first { contact.roomId, contact.memberId, QDateTime::currentDateTime(),
        contact.fullName, text };
    AppendHtml(FormatMessage(first, true));
    show();
    ui->messageText->setFocus();
    m_client = client;
}

QString ChatWindowDialog::FormatMessage(const CHAT_MESSAGE &message, bool recent)
{
    return FormatMessage(message, recent, SettingsProvider::Instance()->GetSettings());
}

QString ChatWindowDialog::FormatMessage(
    const CHAT_MESSAGE &message, bool recent, const SettingsProvider::SETTINGS &settings)
{
    const SettingsProvider::FONT_SETTINGS &f = settings.chatMessagesFont;
    // A size of 0 or less leaves the point size unset (-1); 75 and 50 are Qt's bold and normal
    // weights.
    QFont font(f.name, f.size > 0 ? f.size : -1, f.bold ? 75 : 50, f.italic);
    // Every formatting call also sets the view's font.
    ui->chatText->setFont(font);

    // Direction is decided by member id alone: a record with the own member id counts as outgoing.
    const bool outgoing = message.memberId == m_own.memberId;
    const QColor color = outgoing
        ? (recent ? settings.chatRecentOutgoingMessagesColor : settings.chatOutgoingMessagesColor)
        : (recent ? settings.chatRecentIncomingMessagesColor : settings.chatIncomingMessagesColor);
    QString opening
        = QStringLiteral("<font face=\"%1\" color=%2>").arg(f.name.toHtmlEscaped(), color.name());
    QString closing = QStringLiteral("</font>");
    if (f.bold) {
        opening += QStringLiteral("<b>");
        closing += QStringLiteral("</b>");
    }
    if (f.italic) {
        opening += QStringLiteral("<i>");
        closing += QStringLiteral("</i>");
    }
    const QDateTime &at = message.dateTime;
    // Escaping first keeps message text from being read as markup; line breaks then become <br>.
    QString text = message.text.toHtmlEscaped();
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // The heading is the time and then day/month/year, each part zero-padded, followed by the
    // name.
    const QString body = QString::asprintf("%02d:%02d:%02d - %02d/%02d/%04d - ", at.time().hour(),
                             at.time().minute(), at.time().second(), at.date().day(),
                             at.date().month(), at.date().year())
        + message.name.toHtmlEscaped() + QStringLiteral(":<br>") + text
        + QStringLiteral("<br><br>");
    return opening + body + closing + QStringLiteral("<br>");
}

void ChatWindowDialog::AppendHtml(const QString &html)
{
    AppendHtml(html, SettingsProvider::Instance()->GetSettings().chatMessagesFont.size);
}

void ChatWindowDialog::AppendHtml(const QString &html, int size)
{
    // A size of 0 or less keeps the view's current point size.
    if (size > 0)
        ui->chatText->setFontPointSize(size);
    QTextCursor cursor(ui->chatText->document());
    cursor.movePosition(QTextCursor::End);
    // Inserting at the end, rather than setting the text, keeps what is already shown.
    cursor.insertHtml(html);
    MoveDown();
}

void ChatWindowDialog::DisplayHistory()
{
    ui->chatText->clear();
    // Switching to the last-conversation mode clears the view, earlier messages of this session
    // included.
    if (m_historyMode == ChatHistoryFile::ModeLastConversation || m_historyPath.isEmpty())
        return;
    // settings read once and the records inserted in one go
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    QString html;
    for (const CHAT_MESSAGE &m : ChatHistoryFile::Load(m_historyPath, m_historyMode))
        html += FormatMessage(m, false, settings);
    if (!html.isEmpty())
        AppendHtml(html, settings.chatMessagesFont.size);
}

void ChatWindowDialog::MoveDown()
{
    QScrollBar *bar = ui->chatText->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ChatWindowDialog::OnMessageRecieved(QString from, QString messageText)
{
    // only the contact's own address on the chat domain, any resource
    if (!m_client || m_client->SenderUserName(from) != m_contact.userName)
        return;
    const CHAT_MESSAGE m { m_contact.roomId, m_contact.memberId, QDateTime::currentDateTime(),
        m_contact.fullName, messageText };
    // Received messages are stored before they are shown; a failed append is only logged.
    ChatHistoryFile::Append(m_historyPath, m);
    AppendHtml(FormatMessage(m, true));
}

void ChatWindowDialog::on_historyModeSwitcher_linkActivated(const QString &link)
{
    for (const ModeLink &l : ModeLinks)
        if (link == QLatin1String(l.target))
            m_historyMode = l.mode;
    ShowModeLinks();
    DisplayHistory();
    MoveDown();
}

bool ChatWindowDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->messageText && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return) {
        SendMessage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ChatWindowDialog::SendMessage()
{
    const QString text = ui->messageText->toPlainText();
    if (text.isEmpty())
        return;
    bool sent = false;
    // The message is stored and shown even when it is not sent; the warning line below tells the
    // user.
    if (m_client && m_client->isConnected()) {
        // The recipient is the contact's user name on the current chat domain, with no resource.
        QXmppMessage message(QString(), m_contact.userName + '@' + m_client->ChatHost(), text);
        message.setType(QXmppMessage::Chat);
        sent = m_client->sendPacket(message);
    }
    const CHAT_MESSAGE m { m_own.roomId, m_own.memberId, QDateTime::currentDateTime(),
        m_own.fullName, text };
    ChatHistoryFile::Append(m_historyPath, m);
    // shown as stored: characters outside Latin-1 become "?"
    AppendHtml(QString::fromLatin1(FormatMessage(m, true).toLatin1()));
    if (!sent) {
        qCWarning(lcChatWindow) << "message to" << m_contact.userName << "not sent: not connected";
        AppendHtml(QStringLiteral("<font color=#c00000><i>%1</i></font><br>")
                       .arg(tr("Not sent: the chat is not connected.").toHtmlEscaped()));
    }
    ui->messageText->clear();
    MoveDown();
}

void ChatWindowDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show centres the window on the primary screen's available area. Without a primary
    // screen the position is left as it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
