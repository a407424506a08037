#include "screenplacement.h"
#include "settingsprovider.h"
#include "testmain.h"
#include "universedevicechecker.h"

#include <QDir>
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
    void explanationFitsTheSession_data();
    void explanationFitsTheSession();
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

void TestUniverseDeviceChecker::explanationFitsTheSession_data()
{
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<QStringList>("mentions");

    QTest::newRow("X11") << false << QStringList { "X11 session" };
    QTest::newRow("Wayland") << true
                             << QStringList { "\"input\" group", "usermod -aG input",
                                    "70-kestrelworkshop-input.rules", "udevadm trigger" };
}

void TestUniverseDeviceChecker::explanationFitsTheSession()
{
    QFETCH(bool, wayland);
    QFETCH(QStringList, mentions);

    UniverseDeviceChecker checker;
    checker.SetWaylandSession(wayland);
    const QString text = checker.findChild<QLabel *>("label_2")->text();
    QVERIFY(text.startsWith("Due to system restrictions KestrelWorkshop - Team Room is unable to "
                            "count keyboard events properly.\n\n"));
    for (const QString &mention : mentions)
        QVERIFY2(text.contains(mention), qPrintable(mention));
    QCOMPARE(text.contains("Wayland"), wayland);

    const QString folder = qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots";
    QVERIFY(QDir().mkpath(folder));
    checker.show();
    QVERIFY(checker.grab().save(
        QString("%1/keyboardwarning-%2.png").arg(folder, wayland ? "wayland" : "x11")));
}

KW_TEST_MAIN(TestUniverseDeviceChecker)
#include "tst_universedevicechecker.moc"
