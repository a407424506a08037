#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

// Reads values out of the service's XML answers. Every query looks at the whole text; results
// of repeated item queries are kept, so reading a long list stays linear.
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

private:
    using Fields = QHash<QString, QString>;
    const QVector<Fields> &Items(const QString &itemName) const;
    bool HasError() const;

    QString m_text;
    mutable QHash<QString, QVector<Fields>> m_items;
    mutable int m_hasError = -1;
};
