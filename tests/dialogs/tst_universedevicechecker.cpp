#include "screenplacement.h"
#include "settingsprovider.h"
#include "testmain.h"
#include "universedevicechecker.h"

#include <QLabel>
#include <QPushButton>

// The keyboard counting warning: when it is due, once per run, and centred on every show.
class TestUniverseDeviceChecker : public QObject
{
    Q_OBJECT

private slots:
    void showRule_data();
    void showRule();
    void shownOncePerRun();
    void centredOnEveryShowAndOkHides();
};

void TestUniverseDeviceChecker::showRule_data()
{
    QTest::addColumn<bool>("displayWarnings");
    QTest::addColumn<bool>("countingPossible");
    QTest::addColumn<bool>("shown");
    QTest::newRow("warnings on, counting impossible") << true << false << true;
    QTest::newRow("warnings on, counting possible") << true << true << false;
    QTest::newRow("warnings off, counting impossible") << false << false << false;
    QTest::newRow("warnings off, counting possible") << false << true << false;
}

void TestUniverseDeviceChecker::showRule()
{
    QFETCH(bool, displayWarnings);
    QFETCH(bool, countingPossible);
    QFETCH(bool, shown);
    QCOMPARE(UniverseDeviceChecker::ShouldShow(displayWarnings, countingPossible), shown);

    SettingsProvider::Instance()->SetValue("DISPLAY_WARNINGS", displayWarnings);
    UniverseDeviceChecker checker;
    QCOMPARE(checker.ShowIfNeeded(countingPossible), shown);
    QCOMPARE(checker.isVisible(), shown);
}

void TestUniverseDeviceChecker::shownOncePerRun()
{
    SettingsProvider::Instance()->SetValue("DISPLAY_WARNINGS", true);
    UniverseDeviceChecker checker;
    QVERIFY(checker.ShowIfNeeded(false));
    checker.findChild<QPushButton *>("pushButton")->click();
    QVERIFY(!checker.isVisible());
    QVERIFY(!checker.ShowIfNeeded(false));
    QVERIFY(!checker.isVisible());
}

void TestUniverseDeviceChecker::centredOnEveryShowAndOkHides()
{
    UniverseDeviceChecker checker;
    QCOMPARE(checker.windowTitle(), QString("Kestrel Team Room Critical Warning"));
    QCOMPARE(checker.findChild<QLabel *>("label")->text(),
        QString("KestrelWorkshop - Team Room Critical Warning"));
    QVERIFY(checker.findChild<QLabel *>("label_2")->text().contains("X11 session"));
    const QPoint centre = ScreenPlacement::PrimaryArea().center();
    for (int round = 0; round < 2; ++round) {
        checker.show();
        QVERIFY(qAbs(checker.frameGeometry().center().x() - centre.x()) <= 1);
        QVERIFY(qAbs(checker.frameGeometry().center().y() - centre.y()) <= 1);
        checker.move(0, 0);
        checker.findChild<QPushButton *>("pushButton")->click();
        QVERIFY(!checker.isVisible());
    }
}

KW_TEST_MAIN(TestUniverseDeviceChecker)
#include "tst_universedevicechecker.moc"
