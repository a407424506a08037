#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Builds the XML answers of the API: a "response" root holding plain elements and
// "numeric-key" items. Output is ASCII only (other characters as character references),
// so it reads the same as Latin-1 or UTF-8; no white space between elements.
class AnswerXml
{
public:
    using Fields = QList<QPair<QString, QString>>;

    AnswerXml &field(const QString &name, const QString &value);
    AnswerXml &field(const QString &name, int value);
    AnswerXml &item(const Fields &fields);
    AnswerXml &error(const QString &message);
    QByteArray toBytes() const;

    static QByteArray errors(const QString &message, bool withSuccess = true);
    static QByteArray success(int value = 1);
    static QString escape(const QString &text);

private:
    QString m_body;
};
