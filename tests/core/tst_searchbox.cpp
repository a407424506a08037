#include "searchbox.h"
#include "testmain.h"
#include "weblinks.h"

#include <QLineEdit>

// The search box's text as the focus comes and goes, and Return searching for what was typed.
class TestSearchBox : public QObject
{
    Q_OBJECT

private slots:
    void focusAndReturn()
    {
        QStringList opened;
        WebLinks links([&](const QString &url) { opened << url; }, [](const QString &) {},
            [] { return QString("https://web.test"); });
        QLineEdit edit("Search");
        SearchBox box(&edit, links);

        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(&edit, &in);
        QVERIFY(edit.text().isEmpty());

        edit.setText("qt dev");
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(opened,
            QStringList {
                "https://web.test/Sites/1/Main/Brows_Jobs_Result.php?Filter_Keyword=qt%20dev" });
        // Other keys only type.
        QTest::keyClick(&edit, Qt::Key_A);
        QCOMPARE(opened.size(), 1);

        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&edit, &out);
        QCOMPARE(edit.text(), QString("Search"));
    }
};

KW_TEST_MAIN(TestSearchBox)
#include "tst_searchbox.moc"
