/*
 * Hands the XMPP server each member's stored password, looked up by user name; an unknown user
 * name fails with an authorization error.
 */
#include "chatpasswordchecker.h"

#include "servicestate.h"

ChatPasswordChecker::ChatPasswordChecker(ServiceState &state)
    : m_state(state)
{ }

QXmppPasswordReply::Error ChatPasswordChecker::getPassword(
    const QXmppPasswordRequest &request, QString &password)
{
    const auto member = m_state.memberByUserName(request.username());
    if (!member)
        return QXmppPasswordReply::AuthorizationError;
    password = member->password;
    return QXmppPasswordReply::NoError;
}
