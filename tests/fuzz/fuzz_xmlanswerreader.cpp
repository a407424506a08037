// Any answer text: the reader's queries end, stay in bounds and agree with each other.
#include "xmlanswerreader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const XmlAnswerReader reader(text);
    const QString item = QStringLiteral("numeric-key");
    const int n = reader.count(item);
    for (int i = 0; i <= n; ++i) {
        const bool found = reader.item(item, QStringLiteral("Member_ID"), i).isValid();
        if (i == n && found)
            abort(); // an item past the counted ones
    }
    reader.value(QStringLiteral("message"));
    reader.item(QStringLiteral("error"), QStringLiteral("message"), 0);
    return 0;
}
