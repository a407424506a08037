#pragma once

#include <QDateTime>
#include <QString>

// One chat history record.
struct CHAT_MESSAGE
{
    int teamId = 0;
    int memberId = 0;
    QDateTime dateTime;
    QString name;
    QString text;
};
