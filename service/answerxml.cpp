/*
 * Builds XML answer bodies by appending elements to one string, m_body, which toBytes wraps in the
 * XML declaration and the response root. field, item and error append in the order they are called
 * and return the builder, so calls chain. errors and success are one-call shortcuts for the common
 * answers.
 */
#include "answerxml.h"

// Works on code points from toUcs4, so a character outside the basic plane becomes one reference
// rather than two surrogate halves; for example U+1F600 gives &#128512;. Tab, newline, carriage
// return and everything from 0xA0 up also become decimal references.
QString AnswerXml::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QVector<uint> codes = text.toUcs4();
    for (uint c : codes) {
        switch (c) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        default:
            if (c >= 0x20 && c < 0x7f)
                out += QChar(c);
            else if (c == '\t' || c == '\n' || c == '\r'
                || (c >= 0xa0 && c != 0xfffe && c != 0xffff))
                out += QStringLiteral("&#%1;").arg(c);
            // other control characters cannot appear in XML at all and are dropped
        }
    }
    return out;
}

static QString element(const QString &name, const QString &value)
{
    return QStringLiteral("<%1>%2</%1>").arg(name, AnswerXml::escape(value));
}

AnswerXml &AnswerXml::field(const QString &name, const QString &value)
{
    m_body += element(name, value);
    return *this;
}

AnswerXml &AnswerXml::field(const QString &name, int value)
{
    return field(name, QString::number(value));
}

AnswerXml &AnswerXml::item(const Fields &fields)
{
    m_body += QLatin1String("<numeric-key>");
    for (const auto &f : fields)
        m_body += element(f.first, f.second);
    m_body += QLatin1String("</numeric-key>");
    return *this;
}

AnswerXml &AnswerXml::error(const QString &message)
{
    m_body += QLatin1String("<errors><error>") + element(QStringLiteral("message"), message)
        + QLatin1String("</error></errors>");
    return *this;
}

QByteArray AnswerXml::toBytes() const
{
    // toLatin1 loses nothing here, because escape leaves only ASCII in the values.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>")
        + m_body.toLatin1() + QByteArrayLiteral("</response>\n");
}

// withSuccess puts <Success>0</Success> before the errors block.
QByteArray AnswerXml::errors(const QString &message, bool withSuccess)
{
    AnswerXml xml;
    if (withSuccess)
        xml.field(QStringLiteral("Success"), 0);
    return xml.error(message).toBytes();
}

QByteArray AnswerXml::success(int value)
{
    return AnswerXml().field(QStringLiteral("Success"), value).toBytes();
}
