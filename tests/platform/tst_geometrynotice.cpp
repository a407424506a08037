/*
 * Tests GeometryNotice::FromServer, which gives a window rectangle only for an xcb ConfigureNotify
 * that the server itself sent about the window the event was selected on. Every other case gives a
 * null QRect. Each row fills the same geometry and changes one thing.
 */
#include "geometrynotice.h"

#include <QtTest>

#include <xcb/xproto.h>

// Which native events are the X server's own notice of a window's geometry.
class TestGeometryNotice : public QObject
{
    Q_OBJECT

private slots:
    void fromServer_data()
    {
        QTest::addColumn<QByteArray>("eventType");
        QTest::addColumn<int>("responseType");
        QTest::addColumn<bool>("child");
        QTest::addColumn<QRect>("expected");
        const QByteArray xcb("xcb_generic_event_t");
        const QRect geometry(1672, -20, 247, 143);
        QTest::newRow("the server's notice")
            << xcb << int(XCB_CONFIGURE_NOTIFY) << false << geometry;
        // 0x80 is the X protocol's send_event bit, set on events another client sent with
        // SendEvent.
        QTest::newRow("sent by another client")
            << xcb << int(XCB_CONFIGURE_NOTIFY | 0x80) << false << QRect();
        QTest::newRow("about a child window")
            << xcb << int(XCB_CONFIGURE_NOTIFY) << true << QRect();
        QTest::newRow("another event") << xcb << int(XCB_EXPOSE) << false << QRect();
        QTest::newRow("another platform's event")
            << QByteArray("windows_generic_MSG") << int(XCB_CONFIGURE_NOTIFY) << false << QRect();
    }
    void fromServer()
    {
        QFETCH(QByteArray, eventType);
        QFETCH(int, responseType);
        QFETCH(bool, child);
        QFETCH(QRect, expected);
        xcb_configure_notify_event_t event {};
        event.response_type = uint8_t(responseType);
        event.event = 0x400001;
        // A differing window field means the notice is about a child, not the window the event
        // came to.
        event.window = child ? 0x400007 : event.event;
        event.x = 1672;
        event.y = -20;
        event.width = 247;
        event.height = 143;
        QCOMPARE(GeometryNotice::FromServer(eventType, &event), expected);
    }

    void noMessage()
    {
        // A null message yields a null rectangle.
        QCOMPARE(GeometryNotice::FromServer("xcb_generic_event_t", nullptr), QRect());
    }
};

QTEST_GUILESS_MAIN(TestGeometryNotice)
#include "tst_geometrynotice.moc"
