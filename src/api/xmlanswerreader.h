#pragma once

#include <QHash>
#include <QLatin1String>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

// Reads values out of the service's XML answers. The text is parsed once, on the first query;
// every query then reads the tokens kept from that pass, and results of repeated item queries
// are kept, so reading a long list stays linear.
class XmlAnswerReader
{
public:
    // Elements nested deeper than this make the text an XML error at that point.
    static constexpr int MaxDepth = 32;

    XmlAnswerReader() = default;
    explicit XmlAnswerReader(const QString &text);

    void SetText(const QString &text);
    QString Text() const { return m_text; }
    // How many texts readers were given so far, in the whole program.
    static int TextsGiven();

    // Start elements called name, up to the end of the text or its first XML error.
    int count(const QString &name) const;
    // The first character data after the first start element called name; the integer -1 when
    // the text has an XML error, has no such element or no character data follows it.
    QVariant value(const QString &name) const;
    // The text right after the start element fieldName inside the index-th element itemName
    // ("response" elements ignored); an invalid value when there is none.
    QVariant item(const QString &itemName, const QString &fieldName, int index) const;
    QVariant item(const QString &itemName, QLatin1String fieldName, int index) const;

private:
    // One token of the text as the reading pass met it. name: the element's index in m_names
    // (start elements only, else -1); text: the character data (Characters only).
    struct Token
    {
        int type = 0;
        int depth = 0;
        int name = -1;
        QString text;
    };
    // An item's fields in the order met: (field name index, token of its text, or NoText
    // when the token after the field's start is no character data). A later one of a name
    // overrides an earlier one.
    static constexpr int NoText = -1;
    using Fields = QVector<QPair<int, int>>;

    void Scan() const;
    template <typename Name> int FindName(uint hash, const Name &name) const;
    int NameIndex(const QString &name) const;
    int NameIndex(QLatin1String name) const;
    QVariant ItemField(const QString &itemName, int field, int index) const;
    const QVector<Fields> &Items(const QString &itemName) const;

    QString m_text;
    mutable bool m_scanned = false;
    mutable bool m_hasError = false;
    mutable std::vector<Token> m_tokens;
    mutable QVector<QString> m_names; // element names, each once
    mutable QMultiHash<uint, int> m_nameHashes; // hash of a name -> its index in m_names
    mutable QVector<int> m_counts; // start elements per name index
    mutable QHash<QString, QVector<Fields>> m_items;
};
