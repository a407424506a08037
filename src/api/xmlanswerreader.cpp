#include "xmlanswerreader.h"

#include <QXmlStreamReader>

#include <atomic>

namespace {

std::atomic<int> g_textsGiven { 0 };

const QString ResponseElement = QStringLiteral("response");

// A stream reader that treats nesting beyond MaxDepth as an XML error, so that no answer can
// make a reading pass cost more than a fixed amount per element.
class BoundedReader : public QXmlStreamReader
{
public:
    explicit BoundedReader(const QString &text)
        : QXmlStreamReader(text)
    { }

    TokenType next()
    {
        const TokenType token = readNext();
        if (token == StartElement && ++m_depth > XmlAnswerReader::MaxDepth) {
            raiseError(QStringLiteral("elements nested deeper than %1 levels")
                           .arg(XmlAnswerReader::MaxDepth));
            return Invalid;
        }
        if (token == EndElement)
            --m_depth;
        return token;
    }

    int depth() const { return m_depth; }

private:
    int m_depth = 0;
};

// A copy of its own: QStringRef::toString() of a reference that covers a whole string shares
// that string, which for the stream reader is a buffer that grew with the text read so far, and
// the values live on in the roster long after the reader.
QString OwnCopy(const QStringRef &text)
{
    return QString(text.unicode(), text.size());
}

} // namespace

XmlAnswerReader::XmlAnswerReader(const QString &text)
{
    SetText(text);
}

void XmlAnswerReader::SetText(const QString &text)
{
    ++g_textsGiven;
    m_text = text;
    m_items.clear();
    m_hasError = -1;
}

int XmlAnswerReader::TextsGiven()
{
    return g_textsGiven.load();
}

int XmlAnswerReader::count(const QString &name) const
{
    BoundedReader xml(m_text);
    int n = 0;
    while (!xml.atEnd()) {
        if (xml.next() == QXmlStreamReader::StartElement && xml.name() == name)
            ++n;
    }
    return n;
}

bool XmlAnswerReader::HasError() const
{
    if (m_hasError < 0) {
        BoundedReader xml(m_text);
        while (!xml.atEnd())
            xml.next();
        m_hasError = xml.hasError() ? 1 : 0;
    }
    return m_hasError == 1;
}

QVariant XmlAnswerReader::value(const QString &name) const
{
    const QVariant missing(-1);
    if (HasError())
        return missing;
    BoundedReader xml(m_text);
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement || xml.name() != name)
            continue;
        while (!xml.atEnd()) {
            if (xml.next() == QXmlStreamReader::Characters)
                return OwnCopy(xml.text());
        }
        return missing;
    }
    return missing;
}

QVariant XmlAnswerReader::item(const QString &itemName, const QString &fieldName, int index) const
{
    const QVector<Fields> &items = Items(itemName);
    if (index < 0 || index >= items.size())
        return QVariant();
    const auto it = items.at(index).constFind(fieldName);
    return it == items.at(index).constEnd() ? QVariant() : QVariant(it.value());
}

// One pass over the text collects the fields of every element called itemName. An item holds
// all its descendants, nested items included, each keyed by element name with the text of the
// token that follows its start (empty when that token is not character data). The depth bound
// keeps the open items, and so the work per element, small.
const QVector<XmlAnswerReader::Fields> &XmlAnswerReader::Items(const QString &itemName) const
{
    auto cached = m_items.constFind(itemName);
    if (cached != m_items.constEnd())
        return cached.value();

    QVector<Fields> items;
    struct Open
    {
        int item;
        int depth;
    };
    QVector<Open> open; // items whose end has not been read yet
    QVector<int> waiting; // items waiting for the text of pendingKey
    QString pendingKey;

    BoundedReader xml(m_text);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.next();
        const int depth = xml.depth();
        if (!waiting.isEmpty()) {
            const QString text
                = token == QXmlStreamReader::Characters ? OwnCopy(xml.text()) : QString();
            for (int i : qAsConst(waiting))
                items[i].insert(pendingKey, text);
            waiting.clear();
        }
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            if (!open.isEmpty() && !name.isEmpty()) {
                pendingKey = name;
                for (const Open &o : qAsConst(open))
                    waiting.append(o.item);
            }
            if (name == itemName && name != ResponseElement) {
                items.append(Fields());
                open.append({ int(items.size() - 1), depth });
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (!open.isEmpty() && open.last().depth == depth + 1)
                open.removeLast();
        }
    }
    if (!waiting.isEmpty()) {
        for (int i : qAsConst(waiting))
            items[i].insert(pendingKey, QString());
    }
    return m_items.insert(itemName, items).value();
}
