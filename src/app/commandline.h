#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <utility>

class QSettings;

// The program's arguments: --help, --version, the options that point the client at a
// service without editing the settings file, and --memo / --snap, which ask the running
// instance to act. Options set the "/service/..." keys; Qt's own arguments (-platform,
// -display, ...) are accepted and left to the application object.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Outcome { Run, Help, Version, Error };

    Outcome Parse(const QStringList &arguments);
    // Help text, version line or error message, for the outcome of the last Parse.
    QString Output() const { return m_output; }
    // Setting key -> value; a null value removes the key.
    const QVector<std::pair<QString, QVariant>> &Values() const { return m_values; }
    // The request for the running instance ("memo", "snap"); empty when there is none.
    QString Request() const { return m_request; }
    // The requests the running instance accepts.
    static QStringList Requests();
    void Apply(QSettings &store) const;

private:
    Outcome Fail(const QString &message);

    QVector<std::pair<QString, QVariant>> m_values;
    QString m_output;
    QString m_request;
};
