/*
 * Checks TrayIcon's static StatusIcon loader, which reads a tray .ico for a device pixel ratio,
 * and the teams submenu the tray keeps. statusIcon compares the kept sizes with an expected list,
 * then renders each test size up to LargestDrawnSize times the ratio from both the trimmed icon
 * and a QIcon of the whole file and requires equal images. rebuildTeams fills the tray's menu
 * twice and reads ids back from a dynamic property on each action. KwInitResources runs first so
 * the :/tray paths resolve.
 */
#include "kwresources.h"
#include "testmain.h"
#include "trayicon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

// The tray's status pictures: only the sizes a tray draws are kept, and they look as before.
// Its copy of the teams menu.
class TestTrayIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KwInitResources(); }

    void statusIcon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QList<int>>("sizes");
        // At 1x only the sizes up to 48 are kept; at 2x the 256 one too.
        const QList<int> small { 16, 24, 32, 48 };
        const QList<int> all { 16, 24, 32, 48, 256 };
        for (const char *name :
            { "normal", "busy", "idle", "trackTimeNormal", "trackTimeBusy", "trackTimeIdle" }) {
            const QString path = QString(":/tray/%1.ico").arg(name);
            QTest::addRow("%s at 1x", name) << path << qreal(1) << small;
            QTest::addRow("%s at 2x", name) << path << qreal(2) << all;
        }
        // a size between the file's: the next larger one is kept to be scaled down
        QTest::addRow("normal at 1.25x") << ":/tray/normal.ico" << qreal(1.25) << all;
    }

    void statusIcon()
    {
        QFETCH(QString, path);
        QFETCH(qreal, ratio);
        QFETCH(QList<int>, sizes);
        const QIcon icon = TrayIcon::StatusIcon(path, ratio);
        QList<int> kept;
        // The widths are compared in order, so the order of the kept frames matters too.
        for (const QSize &size : icon.availableSizes())
            kept.append(size.width());
        QCOMPARE(kept, sizes);

        const QIcon whole(path);
        // The largest size a tray draws at this ratio, rounded up; only sizes up to it are
        // compared with the full file.
        const int largest = qCeil(TrayIcon::LargestDrawnSize * ratio);
        for (int size : { 16, 22, 24, 32, 40, 48, 64, 96 }) {
            if (size > largest)
                continue;
            QCOMPARE(icon.pixmap(size).toImage(), whole.pixmap(size).toImage());
        }
    }

    void otherFiles_data()
    {
        QTest::addColumn<QString>("path");
        // A path that does not exist and a PNG must give what a plain QIcon gives: the same null
        // state, sizes and 16-pixel picture.
        QTest::newRow("missing") << ":/tray/missing.ico";
        QTest::newRow("not an .ico") << ":/design/menuCheck.png";
    }

    // Read as QIcon reads them.
    void otherFiles()
    {
        QFETCH(QString, path);
        const QIcon icon = TrayIcon::StatusIcon(path, 1);
        const QIcon whole(path);
        QCOMPARE(icon.isNull(), whole.isNull());
        QCOMPARE(icon.availableSizes(), whole.availableSizes());
        QCOMPARE(icon.pixmap(16).toImage(), whole.pixmap(16).toImage());
    }

    void rebuildTeams_data()
    {
        using TeamList = QList<QPair<int, QString>>;
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<TeamList>("next");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QList<int>>("checked");
        const TeamList same { { 1, "R&D" }, { 2, "Sales" } };
        // Only an unchanged list keeps the old QAction objects; reordering, renaming, adding or
        // emptying rebuilds them. Team 1 is checked only while tracking, even after it is renamed.
        QTest::newRow("same, tracking") << true << same << true << QList<int> { 1 };
        QTest::newRow("same, not tracking") << false << same << true << QList<int>();
        QTest::newRow("renamed") << true << TeamList { { 1, "Research" }, { 2, "Sales" } }
                                 << false << QList<int> { 1 };
        QTest::newRow("other order") << true << TeamList { { 2, "Sales" }, { 1, "R&D" } } << false
                                     << QList<int> { 1 };
        QTest::newRow("new team") << false << TeamList { { 1, "R&D" }, { 2, "Sales" }, { 3, "Ops" } }
                                  << false << QList<int>();
        QTest::newRow("none left") << true << TeamList() << false << QList<int>();
    }
    // Entries that already list the teams stay; the tracked team stays checked either way.
    void rebuildTeams()
    {
        using TeamList = QList<QPair<int, QString>>;
        QFETCH(bool, tracking);
        QFETCH(TeamList, next);
        QFETCH(bool, kept);
        QFETCH(QList<int>, checked);
        TrayIcon tray;
        // MarkTeam picks the team by name on the first list; with tracking off the mark does not
        // show as a check.
        tray.SetTracking(tracking);
        tray.RebuildTeams({ { 1, "R&D" }, { 2, "Sales" } });
        tray.MarkTeam("R&D");
        const QList<QAction *> before = tray.TeamsMenu()->actions();
        tray.RebuildTeams(next);
        const QList<QAction *> after = tray.TeamsMenu()->actions();
        QCOMPARE(after == before, kept);
        TeamList shown;
        QList<int> on;
        for (const QAction *a : after) {
            QVERIFY(a->isCheckable());
            // The team id is read from the action's dynamic property of that name.
            const int id = a->property("PropertyIDForIDStorage").toInt();
            shown.append({ id, a->text() });
            if (a->isChecked())
                on << id;
        }
        // Texts are compared as given, so the tray shows "R&D" with one ampersand, unlike
        // TeamsMenu.
        QCOMPARE(shown, next);
        QCOMPARE(on, checked);
    }

    void statusPictureOfTheTray()
    {
        // Skipped unless the screen is 1x, since the kept sizes depend on the ratio.
        if (qGuiApp->devicePixelRatio() != 1)
            QSKIP("needs a 1x screen");
        TrayIcon tray;
        tray.SetStatusPicture(RosterManager::STATUS_ONLINE);
        // The tray's picture ends at 48 by 48, the largest of the 1x sizes.
        QCOMPARE(tray.icon().availableSizes().last(), QSize(48, 48));
    }
};

KW_TEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
