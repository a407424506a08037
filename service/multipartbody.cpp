/*
 * Reads multipart/form-data bodies: boundaryOf takes the boundary from a Content-Type value, parse
 * splits a body into parts with their disposition, name, file name and content type, and part and
 * text find a part by name. Each part's data points into the parsed body without a copy, so that
 * body must outlive the parts and stay unchanged. Each parse call drops the parts of the previous
 * one.
 */
#include "multipartbody.h"

#include <QRegularExpression>

QByteArray MultipartBody::boundaryOf(const QByteArray &contentType)
{
    const QList<QByteArray> params = contentType.split(';');
    if (params.isEmpty() || params.first().trimmed().toLower() != "multipart/form-data")
        return QByteArray();
    for (int i = 1; i < params.size(); ++i) {
        const QByteArray p = params.at(i).trimmed();
        if (!p.toLower().startsWith("boundary="))
            continue;
        // Skips the nine characters of "boundary=". For `multipart/form-data; boundary="abc"` this
        // returns abc, with the quotes removed.
        QByteArray value = p.mid(9).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QByteArray();
}

// Only the first match counts, and an absent key gives a null QString. For `form-data; name="f";
// filename="a.png"` the key name gives f. A quoted value may lack its closing quote.
static QString paramValue(const QString &header, const QString &key)
{
    // key=value or key="value"; "name" must not match inside "filename"
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1\\s*=\\s*(?:\"([^\"]*)\"?|([^;\\s]*))")
                                    .arg(QRegularExpression::escape(key)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(header);
    if (!m.hasMatch())
        return QString();
    return m.captured(1).isNull() ? m.captured(2) : m.captured(1);
}

bool MultipartBody::parse(const QByteArray &body, const QByteArray &boundary)
{
    m_parts.clear();
    m_error.clear();
    if (boundary.isEmpty()) {
        m_error = QStringLiteral("no boundary");
        return false;
    }
    const QByteArray delimiter = "--" + boundary;
    // Anything before the first delimiter is skipped as preamble.
    int pos = body.indexOf(delimiter);
    if (pos < 0) {
        m_error = QStringLiteral("boundary not found");
        return false;
    }
    while (true) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return true; // closing delimiter
        if (body.mid(pos, 2) != "\r\n") {
            m_error = QStringLiteral("malformed delimiter line");
            return false;
        }
        pos += 2;
        const int headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0) {
            m_error = QStringLiteral("part headers not terminated");
            return false;
        }
        Part part;
        // Lines are split on LF and trimmed, which also drops the CR. Lines without a colon are
        // ignored, and a repeated header overwrites the earlier one.
        const QList<QByteArray> lines = body.mid(pos, headerEnd - pos).split('\n');
        for (QByteArray line : lines) {
            line = line.trimmed();
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QString value = QString::fromLatin1(line.mid(colon + 1).trimmed());
            if (key == "content-disposition") {
                part.disposition = value.section(QLatin1Char(';'), 0, 0).trimmed();
                part.name = paramValue(value, QStringLiteral("name"));
                part.fileName = paramValue(value, QStringLiteral("filename"));
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }
        const int dataStart = headerEnd + 4;
        // Data ends at the CRLF before the next delimiter. With boundary X, the body --X CRLF, one
        // disposition header naming a, a blank line, hi, CRLF, --X-- gives one part a with data
        // hi. pos then lands on the closing --X, whose trailing -- the loop head accepts as the
        // end.
        const int next = body.indexOf("\r\n" + delimiter, dataStart);
        // After such an error, the parts already read stay in m_parts.
        if (next < 0) {
            m_error = QStringLiteral("body ends inside a part");
            return false;
        }
        part.data = QByteArray::fromRawData(body.constData() + dataStart, next - dataStart);
        m_parts.append(part);
        pos = next + 2;
    }
}

// The first part with that name wins. The pointer stays valid until the next parse.
const MultipartBody::Part *MultipartBody::part(const QString &name) const
{
    for (const Part &p : m_parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

QString MultipartBody::text(const QString &name) const
{
    const Part *p = part(name);
    return p ? QString::fromLatin1(p->data) : QString();
}
