#include "quietwindow.h"
#include "testmain.h"
#include "windownotices.h"

#include <QWindow>

#include <xcb/xproto.h>

// A window made quiet hears nothing of another client's move or property change; given back, or
// never made quiet, it hears both.
class TestQuietWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { KW_REQUIRE_DISPLAY(); }

    void noticesOfAnotherClient_data()
    {
        QTest::addColumn<bool>("pause");
        QTest::addColumn<bool>("resume");
        QTest::addColumn<bool>("again"); // quiet again with what the first Pause returned
        QTest::addColumn<bool>("heard");
        QTest::newRow("as created") << false << false << false << true;
        QTest::newRow("quiet") << true << false << false << false;
        QTest::newRow("quiet, then given back") << true << true << false << true;
        QTest::newRow("given back, quiet again as known") << true << true << true << false;
    }
    void noticesOfAnotherClient()
    {
        QFETCH(bool, pause);
        QFETCH(bool, resume);
        QFETCH(bool, again);
        QFETCH(bool, heard);
        QWindow window;
        window.setFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 120, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        quint32 paused = 0;
        if (pause) {
            paused = QuietWindow::Pause(window.winId());
            QVERIFY(paused != 0);
            // Nothing more to take while it is quiet.
            QCOMPARE(QuietWindow::Pause(window.winId()), quint32(0));
        }
        if (resume)
            QuietWindow::Resume(window.winId(), paused);
        if (again)
            QCOMPARE(QuietWindow::Pause(window.winId(), paused), paused);

        const kwtest::WindowNotices notices(window.winId());
        kwtest::TouchFromOutside(window.winId(), QPoint(300, 200));
        kwtest::WindowNotices::settle();
        QCOMPARE(notices.seen(XCB_CONFIGURE_NOTIFY) > 0, heard);
        QCOMPARE(notices.seen(XCB_PROPERTY_NOTIFY) > 0, heard);
        QCOMPARE(window.position() == QPoint(300, 200), heard);
        if (pause && (!resume || again))
            QuietWindow::Resume(window.winId(), paused);
    }

    // Without a window nothing is asked of the server.
    void noWindow()
    {
        QCOMPARE(QuietWindow::Pause(0), quint32(0));
        QuietWindow::Resume(0, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
};

KW_TEST_MAIN(TestQuietWindow)
#include "tst_quietwindow.moc"
