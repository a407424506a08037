/*
 * Checks WindowPlacement's Save and Restore through the geometry kept by SettingsProvider, and its
 * Default place. Each test writes the stored geometry first, with Save or SaveWindowGeometry, so
 * none depends on what an earlier one left.
 */
#include "settingsprovider.h"
#include "testmain.h"
#include "windowplacement.h"

#include <QScreen>
#include <QWidget>

// The window's place saved at close and put back at sign-in.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void savesAndRestores()
    {
        QWidget saved;
        // Save reads this widget's geometry; the second widget starts at another size to show that
        // Restore sets both position and size.
        saved.setGeometry(30, 40, 400, 500);
        WindowPlacement::Save(saved);
        QWidget window;
        window.resize(200, 200);
        WindowPlacement::Restore(window);
        QCOMPARE(window.pos(), QPoint(30, 40));
        QCOMPARE(window.size(), QSize(400, 500));
    }

    // A saved place without a size moves the window and leaves its size.
    void emptySizeOnlyMoves()
    {
        SettingsProvider::Instance()->SaveWindowGeometry(QRect(50, 60, 0, 0));
        QWidget window;
        window.resize(200, 210);
        WindowPlacement::Restore(window);
        QCOMPARE(window.pos(), QPoint(50, 60));
        QCOMPARE(window.size(), QSize(200, 210));
    }

    void defaultPlaceIsCentred()
    {
        // Default is stored as the saved place, then restored into a 100 by 100 window.
        SettingsProvider::Instance()->SaveWindowGeometry(WindowPlacement::Default());
        QWidget window;
        window.resize(100, 100);
        WindowPlacement::Restore(window);
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // The frame's centre must lie within 2 pixels, by Manhattan distance, of the centre of the
        // primary screen's available area.
        QVERIFY((window.frameGeometry().center() - centre).manhattanLength() <= 2);
    }
};

KW_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
