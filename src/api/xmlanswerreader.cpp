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

// The same value for a name whatever holds it.
uint NameHash(const QChar *data, int size)
{
    uint h = 2166136261u;
    for (int i = 0; i < size; ++i)
        h = (h ^ data[i].unicode()) * 16777619u;
    return h;
}

uint NameHash(QLatin1String name)
{
    uint h = 2166136261u;
    for (int i = 0; i < name.size(); ++i)
        h = (h ^ uchar(name.data()[i])) * 16777619u;
    return h;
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
    m_scanned = false;
    m_hasError = false;
    m_tokens.clear();
    m_names.clear();
    m_nameHashes.clear();
    m_counts.clear();
    m_items.clear();
}

int XmlAnswerReader::TextsGiven()
{
    return g_textsGiven.load();
}

// The one reading pass: every token up to the end of the text or its first error (that one
// included), with element names kept once each.
void XmlAnswerReader::Scan() const
{
    if (m_scanned)
        return;
    m_scanned = true;
    BoundedReader xml(m_text);
    m_tokens.reserve(size_t(m_text.size() / 16));
    while (!xml.atEnd()) {
        Token token;
        token.type = xml.next();
        token.depth = xml.depth();
        if (token.type == QXmlStreamReader::StartElement) {
            const QStringRef name = xml.name();
            const uint hash = NameHash(name.unicode(), name.size());
            token.name = FindName(hash, name);
            if (token.name < 0) {
                token.name = m_names.size();
                m_names.append(OwnCopy(name));
                m_nameHashes.insert(hash, token.name);
                m_counts.append(0);
            }
            ++m_counts[token.name];
        } else if (token.type == QXmlStreamReader::Characters) {
            token.text = OwnCopy(xml.text());
        }
        m_tokens.push_back(std::move(token));
    }
    m_hasError = xml.hasError();
}

// The index of the element name equal to name whose hash is hash; -1 when there is none.
template <typename Name> int XmlAnswerReader::FindName(uint hash, const Name &name) const
{
    for (auto it = m_nameHashes.constFind(hash); it != m_nameHashes.constEnd() && it.key() == hash;
         ++it) {
        if (m_names.at(it.value()) == name)
            return it.value();
    }
    return -1;
}

int XmlAnswerReader::NameIndex(const QString &name) const
{
    Scan();
    return FindName(NameHash(name.constData(), name.size()), name);
}

int XmlAnswerReader::NameIndex(QLatin1String name) const
{
    Scan();
    return FindName(NameHash(name), name);
}

int XmlAnswerReader::count(const QString &name) const
{
    const int index = NameIndex(name);
    return index < 0 ? 0 : m_counts.at(index);
}

QVariant XmlAnswerReader::value(const QString &name) const
{
    const QVariant missing(-1);
    const int index = NameIndex(name);
    if (m_hasError || index < 0)
        return missing;
    size_t i = 0;
    while (i < m_tokens.size()
        && !(m_tokens.at(i).type == QXmlStreamReader::StartElement && m_tokens.at(i).name == index))
        ++i;
    for (++i; i < m_tokens.size(); ++i) {
        if (m_tokens.at(i).type == QXmlStreamReader::Characters)
            return m_tokens.at(i).text;
    }
    return missing;
}

QVariant XmlAnswerReader::item(const QString &itemName, const QString &fieldName, int index) const
{
    return ItemField(itemName, NameIndex(fieldName), index);
}

QVariant XmlAnswerReader::item(const QString &itemName, QLatin1String fieldName, int index) const
{
    return ItemField(itemName, NameIndex(fieldName), index);
}

QVariant XmlAnswerReader::ItemField(const QString &itemName, int field, int index) const
{
    const QVector<Fields> &items = Items(itemName);
    if (field < 0 || index < 0 || index >= items.size())
        return QVariant();
    const Fields &fields = items.at(index);
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        if (it->first == field)
            return it->second == NoText ? QString() : m_tokens.at(size_t(it->second)).text;
    }
    return QVariant();
}

// The fields of every element called itemName, from the tokens. An item holds all its
// descendants, nested items included, each keyed by element name with the text of the token
// that follows its start (empty when that token is not character data). The depth bound keeps
// the open items, and so the work per element, small.
const QVector<XmlAnswerReader::Fields> &XmlAnswerReader::Items(const QString &itemName) const
{
    auto cached = m_items.constFind(itemName);
    if (cached != m_items.constEnd())
        return cached.value();

    QVector<Fields> items;
    const int itemIndex = itemName == ResponseElement ? -1 : NameIndex(itemName);
    struct Open
    {
        int item;
        int depth;
    };
    QVector<Open> open; // items whose end has not been read yet
    QVector<int> waiting; // items waiting for the text of pendingKey
    int pendingKey = -1;

    for (size_t t = 0; t < m_tokens.size(); ++t) {
        const Token &token = m_tokens.at(t);
        if (!waiting.isEmpty()) {
            const int text = token.type == QXmlStreamReader::Characters ? int(t) : NoText;
            for (int i : qAsConst(waiting))
                items[i].append({ pendingKey, text });
            waiting.clear();
        }
        if (token.type == QXmlStreamReader::StartElement) {
            if (!open.isEmpty() && !m_names.at(token.name).isEmpty()) {
                pendingKey = token.name;
                for (const Open &o : qAsConst(open))
                    waiting.append(o.item);
            }
            if (itemIndex >= 0 && token.name == itemIndex) {
                items.append(Fields());
                items.last().reserve(16);
                open.append({ int(items.size() - 1), token.depth });
            }
        } else if (token.type == QXmlStreamReader::EndElement) {
            if (!open.isEmpty() && open.last().depth == token.depth + 1)
                open.removeLast();
        }
    }
    if (!waiting.isEmpty()) {
        for (int i : qAsConst(waiting))
            items[i].append({ pendingKey, NoText });
    }
    return m_items.insert(itemName, items).value();
}
