#pragma once

#include <QXmppPasswordChecker.h>

class ServiceState;

// Lets every member sign in to the chat server with his user name and password.
class ChatPasswordChecker : public QXmppPasswordChecker
{
public:
    explicit ChatPasswordChecker(ServiceState &state);
    bool hasGetPassword() const override { return true; }

protected:
    QXmppPasswordReply::Error getPassword(
        const QXmppPasswordRequest &request, QString &password) override;

private:
    ServiceState &m_state;
};
