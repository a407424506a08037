#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

// Reads a Debian package's own name and version (dpkg-deb --field) without blocking and tells
// whether they are the expected ones.
class PackageCheck : public QObject
{
    Q_OBJECT

public:
    explicit PackageCheck(QObject *parent = nullptr);
    ~PackageCheck() override;

    void Start(const QString &path, const QString &name, const QString &version);
    // Stops a check under way; no Finished follows.
    void Stop();
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }

    // The fields of "dpkg-deb --field" output ("Package: x\nVersion: y\n").
    static QString Field(const QByteArray &output, const QString &name);

signals:
    // ok: the package is the expected one; otherwise reason says why not.
    void Finished(bool ok, const QString &reason);

private:
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void OnError(QProcess::ProcessError error);

    QProcess m_process;
    QString m_name;
    QString m_version;
};
