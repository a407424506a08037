#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A multipart/form-data body split into its parts. Tolerant of the disposition type: a part
// whose Content-Disposition starts with something other than "form-data" (the client sends
// "image/x-png" for the picture) is read the same way.
class MultipartBody
{
public:
    struct Part
    {
        QString disposition;
        QString name;
        QString fileName;
        QString contentType;
        QByteArray data;
    };

    // Boundary from a Content-Type value ("multipart/form-data; boundary=..."), or empty.
    static QByteArray boundaryOf(const QByteArray &contentType);

    // The parts' data point into `body`, which must outlive them: an upload is not copied.
    bool parse(const QByteArray &body, const QByteArray &boundary);
    QString error() const { return m_error; }
    const QList<Part> &parts() const { return m_parts; }
    const Part *part(const QString &name) const;
    QString text(const QString &name) const; // Latin-1 text of a part, empty when missing

private:
    QList<Part> m_parts;
    QString m_error;
};
