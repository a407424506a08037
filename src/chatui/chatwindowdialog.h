#pragma once

#include "chatclient.h"
#include "chathistoryfile.h"
#include "rostermanager.h"
#include "settingsprovider.h"

#include <QDialog>
#include <QPointer>

namespace Ui {
class ChatWindowDialog;
}

// The window of one conversation: the contact's history in the chosen mode, new messages from
// that contact, and what the user sends with Return.
class ChatWindowDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ChatWindowDialog(QWidget *parent = nullptr);
    ~ChatWindowDialog() override;

    void SetupConversation(ChatClient *client, const RosterManager::ROSTER_ITEM &own,
        const RosterManager::ROSTER_ITEM &contact, const QString &text);
    // One message as HTML; recent messages (of this window's lifetime) take the recent colours.
    QString FormatMessage(const CHAT_MESSAGE &message, bool recent = false);
    void AppendHtml(const QString &html);
    void DisplayHistory();

    RosterManager::ROSTER_ITEM Contact() const { return m_contact; }
    int HistoryMode() const { return m_historyMode; }

    static QString HistoryFilePath(const RosterManager::ROSTER_ITEM &contact)
    {
        return ChatHistoryFile::FilePath(contact.userName, contact.memberId);
    }
    static bool AppendHistory(const QString &path, const CHAT_MESSAGE &message)
    {
        return ChatHistoryFile::Append(path, message);
    }
    static QList<CHAT_MESSAGE> LoadHistory(const QString &path, int mode)
    {
        return ChatHistoryFile::Load(path, mode);
    }

public slots:
    void OnMessageRecieved(QString from, QString messageText);
    void on_historyModeSwitcher_linkActivated(const QString &link);
    void MoveDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString FormatMessage(
        const CHAT_MESSAGE &message, bool recent, const SettingsProvider::SETTINGS &settings);
    void AppendHtml(const QString &html, int fontSize);
    void SendMessage();
    void ShowModeLinks();

    Ui::ChatWindowDialog *ui;
    RosterManager::ROSTER_ITEM m_own;
    RosterManager::ROSTER_ITEM m_contact;
    int m_historyMode = ChatHistoryFile::ModeToday;
    QString m_historyPath;
    QPointer<ChatClient> m_client;
};
