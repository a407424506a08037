// The XML answer reader on well-formed, empty, malformed and truncated answers.
#include "testmain.h"
#include "xmlanswerreader.h"

namespace {

// Two items: the first has Member_ID 7, the name Ann, a self-closing Contractor_Memo and an empty
// Contractor_Time. The second has ID 8 and a name with an escaped ampersand, and no
// Contractor_Memo at all.
const char Members[] = "<?xml version=\"1.0\"?>\n<response>\n"
                       " <numeric-key><Member_ID>7</Member_ID><Member_NameF>Ann</Member_NameF>"
                       "<Contractor_Memo/><Contractor_Time></Contractor_Time></numeric-key>\n"
                       " <numeric-key><Member_ID>8</Member_ID><Member_NameF>Bo &amp; Co"
                       "</Member_NameF></numeric-key>\n"
                       "</response>\n";

} // namespace

class TestXmlAnswerReader : public QObject
{
    Q_OBJECT

private slots:
    // Count matches elements by name at any depth, so Member_ID inside both items gives 2. It
    // gives 0 for empty or non-XML text. It counts only start tags read before the first parse
    // error, so the third item after </oops> is not counted.
    void count_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::newRow("list") << Members << "numeric-key" << 2;
        QTest::newRow("nested field") << Members << "Member_ID" << 2;
        QTest::newRow("absent") << Members << "errors" << 0;
        QTest::newRow("empty text") << ""
                                    << "numeric-key" << 0;
        QTest::newRow("not xml") << "Internal Server Error"
                                 << "numeric-key" << 0;
        QTest::newRow("stops at the error")
            << "<r><numeric-key/><numeric-key/></oops><numeric-key/></r>"
            << "numeric-key" << 2;
        // The first 120 characters end inside the first item's <Contractor_Memo/> tag. The first
        // item's start tag is already read, so one item counts.
        QTest::newRow("truncated") << QString(Members).left(120) << "numeric-key" << 1;
    }

    void count()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(int, expected);
        QCOMPARE(XmlAnswerReader(text).count(name), expected);
    }

    // The value is the text of the first element with the name. An empty element takes the next
    // text found after it, white space included. A miss yields -1, and so does text that is not
    // well-formed XML throughout.
    void value_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        const QString login = "<response><Member_ID>12</Member_ID><Hash_Key>abc</Hash_Key>"
                              "<Empty></Empty><Next>after</Next></response>";
        QTest::newRow("text") << login << "Hash_Key" << QVariant("abc");
        QTest::newRow("first of several") << Members << "Member_ID" << QVariant("7");
        QTest::newRow("entity") << "<r><m>a &lt; b</m></r>"
                                << "m" << QVariant("a < b");
        // <Empty></Empty> has no text of its own, so the search runs on to the text inside <Next>.
        QTest::newRow("empty element reads the next text") << login << "Empty" << QVariant("after");
        QTest::newRow("empty element before white space") << "<r><Empty/>\n <n>x</n></r>"
                                                          << "Empty" << QVariant("\n ");
        QTest::newRow("absent") << login << "message" << QVariant(-1);
        QTest::newRow("no text follows") << "<r><Last/></r>"
                                         << "Last" << QVariant(-1);
        QTest::newRow("empty text") << ""
                                    << "Member_ID" << QVariant(-1);
        // Member_ID is complete before the bad closing tag, yet the expected value is still -1.
        QTest::newRow("malformed") << "<r><Member_ID>12</Member_ID></x>"
                                   << "Member_ID" << QVariant(-1);
        // The first 50 characters end just after "abc</", past a complete Member_ID element, and
        // still read as -1.
        QTest::newRow("truncated") << login.left(50) << "Member_ID" << QVariant(-1);
        QTest::newRow("html error page") << "<html><body>Bad gateway</body>"
                                         << "message" << QVariant(-1);
    }

    // Comparing both forms checks two things: a miss is the number -1, and a hit is its text. For
    // "abc", both sides convert to 0.
    void value()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        const QVariant v = XmlAnswerReader(text).value(name);
        QCOMPARE(v.toString(), expected.toString());
        QCOMPARE(v.toInt(), expected.toInt());
    }

    // Item gives a field's text within the item at an index, counted in document order. A
    // self-closing or empty field gives a valid empty string. A field missing from that item gives
    // an invalid value, as does an index out of range, a negative index or empty text.
    void item_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first item") << Members << "Member_NameF" << 0 << true << "Ann";
        QTest::newRow("second item") << Members << "Member_NameF" << 1 << true << "Bo & Co";
        QTest::newRow("self-closing field") << Members << "Contractor_Memo" << 0 << true << "";
        QTest::newRow("empty field") << Members << "Contractor_Time" << 0 << true << "";
        QTest::newRow("field absent in this item")
            << Members << "Contractor_Memo" << 1 << false << "";
        QTest::newRow("index past the end") << Members << "Member_ID" << 2 << false << "";
        QTest::newRow("negative index") << Members << "Member_ID" << -1 << false << "";
        QTest::newRow("empty text") << ""
                                    << "Member_ID" << 0 << false << "";
        QTest::newRow("error element")
            << "<response><errors><error><message>Bad key</message></error></errors></response>"
            << "message" << 0 << true << "Bad key";
        // The cut falls two characters into "Bo &amp;", so the second item's complete Member_ID 8
        // is kept.
        QTest::newRow("truncated keeps what came before")
            << QString(Members).left(QString(Members).indexOf("Bo &amp;") + 2) << "Member_ID" << 1
            << true << "8";
        // The second item's name element has begun but never closes. It still counts as present,
        // with empty text.
        QTest::newRow("truncated inside a value")
            << QString(Members).left(QString(Members).indexOf("Bo &amp;") + 2) << "Member_NameF"
            << 1 << true << "";
    }

    void item()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(int, index);
        QFETCH(bool, valid);
        QFETCH(QString, expected);
        // Error messages sit in error elements, so the field "message" switches the item name.
        // Every other field is read from numeric-key items.
        const QString itemName = field == "message" ? "error" : "numeric-key";
        const XmlAnswerReader reader(text);
        const QVariant v = reader.item(itemName, field, index);
        QCOMPARE(v.isValid(), valid);
        QCOMPARE(v.toString(), expected);
        // An invalid result must also convert to 0, not -1 as a missing value does.
        if (!valid)
            QCOMPARE(v.toInt(), 0);
        // A second query reads the same, and so does one with a Latin-1 field name.
        QCOMPARE(reader.item(itemName, field, index).toString(), expected);
        const QByteArray latin1 = field.toLatin1();
        QCOMPARE(reader.item(itemName, QLatin1String(latin1), index).isValid(), valid);
        QCOMPARE(reader.item(itemName, QLatin1String(latin1), index).toString(), expected);
    }

    // The outer item starts first, so it is index 0 and the nested one is index 1. The field b
    // lies only in the outer item, so asking the inner item for it gives nothing.
    void nestedItemsCountInDocumentOrder()
    {
        const XmlAnswerReader reader("<response><numeric-key><a>1</a><numeric-key><a>2</a>"
                                     "</numeric-key><b>3</b></numeric-key></response>");
        QCOMPARE(reader.count("numeric-key"), 2);
        QCOMPARE(reader.item("numeric-key", "b", 0).toString(), QString("3"));
        QCOMPARE(reader.item("numeric-key", "a", 1).toString(), QString("2"));
        QVERIFY(!reader.item("numeric-key", "b", 1).isValid());
        // The outer item holds the nested one's fields too; the later of a name counts.
        QCOMPARE(reader.item("numeric-key", "a", 0).toString(), QString("2"));
    }

    void depthIsBounded_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("readable");
        QTest::newRow("at the bound") << XmlAnswerReader::MaxDepth << true;
        QTest::newRow("one past the bound") << XmlAnswerReader::MaxDepth + 1 << false;
        QTest::newRow("thousands of levels") << 20000 << false;
    }

    // Items nested so that the innermost value lies depth levels deep, the answer element
    // included.
    void depthIsBounded()
    {
        QFETCH(int, depth);
        QFETCH(bool, readable);
        // The response element takes one level and Member_ID another, so depth - 2 items nest
        // between them. At MaxDepth this puts Member_ID exactly MaxDepth levels deep.
        const int items = depth - 2;
        // That is items - 1 outer openings plus one innermost item holding the field, closed in
        // reverse.
        const QString text = "<response>" + QString("<numeric-key>").repeated(items - 1)
            + "<numeric-key><Member_ID>5</Member_ID></numeric-key>"
            + QString("</numeric-key>").repeated(items - 1) + "</response>";
        const XmlAnswerReader reader(text);
        QCOMPARE(reader.value("Member_ID").toInt(), readable ? 5 : -1);
        // Counting and item reading stop where the bound is crossed.
        const int counted = std::min(items, XmlAnswerReader::MaxDepth - 1);
        QCOMPARE(reader.count("numeric-key"), counted);
        QCOMPARE(reader.item("numeric-key", "Member_ID", 0).isValid(), readable);
        // Index counted is one past the last counted item, so it must be invalid in every row.
        QVERIFY(!reader.item("numeric-key", "Member_ID", counted).isValid());
    }

    // A query before SetText shows that results from the old text are not reused after it.
    void newTextDropsEarlierResults()
    {
        XmlAnswerReader reader(Members);
        QCOMPARE(reader.item("numeric-key", "Member_ID", 0).toString(), QString("7"));
        reader.SetText("<response><numeric-key><Member_ID>9</Member_ID></numeric-key></response>");
        QCOMPARE(reader.item("numeric-key", "Member_ID", 0).toString(), QString("9"));
        QCOMPARE(reader.value("Member_ID").toInt(), 9);
    }

    // Values outlive the reader (the roster keeps them): each must hold only its own text, not
    // the reader's buffer, which grows with everything read before it.
    void valuesHoldOnlyTheirText()
    {
        // 50 items each hold a 2000-character name, with the letter cycling through a to z, so the
        // reader reads some 100,000 characters before the last memo.
        QString text = "<response>";
        for (int i = 0; i < 50; ++i)
            text += QString("<numeric-key><Member_NameF>%1</Member_NameF><Contractor_Memo>m"
                            "</Contractor_Memo></numeric-key>")
                        .arg(QString(2000, QChar('a' + i % 26)));
        text += "</response>";
        const XmlAnswerReader reader(text);
        QString memo = reader.item("numeric-key", "Contractor_Memo", 49).toString();
        QCOMPARE(memo, QString("m"));
        // A one-letter memo whose capacity reached 64 would show a share of a larger buffer.
        QVERIFY2(memo.capacity() < 64, qPrintable(QString::number(memo.capacity())));
        QString name = reader.value("Member_NameF").toString();
        QCOMPARE(name.size(), 2000);
        // The bound leaves 64 characters of slack above the name's 2000.
        QVERIFY2(name.capacity() < 2064, qPrintable(QString::number(name.capacity())));
    }
};

KW_TEST_MAIN(TestXmlAnswerReader)
#include "tst_xmlanswerreader.moc"
