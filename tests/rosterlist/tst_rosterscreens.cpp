// Renders a sample roster on the X display, grouped and ungrouped, and keeps the screenshots in
// the build folder ("screenshots/roster-*.png") for a look.

#include "kwresources.h"
#include "listwidgetmanager.h"
#include "rosterdelegate.h"
#include "rostersample.h"
#include "privatexvfb.h"
#include "testmain.h"

#include <QDir>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

using namespace rostersample;

// Builds a frameless list window with RosterDelegate and fills it through ListWidgetManager from
// the demo groups plus one over-long team. It shows the window at a fixed place and size, grabs
// its frame from the screen and saves one PNG per data row. initTestCase must run first, because
// the window needs a display.
class TestRosterScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screenshots_data();
    void screenshots();
};

void TestRosterScreens::initTestCase()
{
    KW_REQUIRE_DISPLAY();
    KwInitResources();
}

void TestRosterScreens::screenshots_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("name");
    QTest::newRow("grouped") << true << "roster-grouped";
    QTest::newRow("ungrouped") << false << "roster-ungrouped";
}

void TestRosterScreens::screenshots()
{
    QFETCH(bool, grouped);
    QFETCH(QString, name);

    QWidget window;
    window.setWindowTitle("Roster");
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *list = new QListWidget(&window);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list is the delegate's parent, so the delegate lives as long as the window.
    list->setItemDelegate(new RosterDelegate(list));
    layout->addWidget(list);

    RosterManager model;
    ListWidgetManager manager;
    manager.SetListWidget(list);
    manager.SetModel(&model);
    manager.SetAppearance(
        RosterAppearance::FromSettings(SettingsProvider::Instance()->GetSettings()));
    // The only setting that differs between the two data rows; offline members stay shown in both.
    manager.SetShowGroups(grouped);
    manager.SetShowOffline(true);
    QList<Group> groups = Demo();
    groups << MakeGroup(3, "A team whose name is far too long to fit in one row of the list",
        "with a description", {});
    manager.FirstLoad(groups);
    list->setCurrentRow(grouped ? 2 : 1);

    // A fixed size at the top-left corner keeps the two shots comparable and keeps the probe below
    // inside the first row.
    window.resize(304, 500);
    window.move(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300);

    const QRect frame = window.frameGeometry();
    QScreen *screen = window.screen();
    // Window 0 grabs the screen area under the frame rectangle, so a title bar is included when
    // the frame has one.
    const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    QVERIFY(!shot.isNull());
    const QString folder
        = qEnvironmentVariable("KW_BUILD_DIR", QDir::currentPath()) + "/screenshots";
    QVERIFY(QDir().mkpath(folder));
    const QString suffix = screen->devicePixelRatio() > 1 ? "@2x" : "";
    QVERIFY(shot.save(folder + "/" + name + suffix + ".png"));

    // What the screen shows: the dark team strip on grouped rows, white member rows.
    const QImage image = shot.toImage();
    const qreal ratio = shot.devicePixelRatio();
    // The probe is given in logical pixels and scaled to device pixels, e.g. (5, 10) becomes (10,
    // 20) at ratio 2.
    const QPoint firstRow = QPoint(5, 10) * ratio;
    QCOMPARE(image.pixelColor(firstRow), grouped ? QColor(0x32, 0x32, 0x32) : QColor(Qt::white));
}

KW_TEST_MAIN_PRIVATE_X(TestRosterScreens, "-screen", "0", "1280x1024x24")
#include "tst_rosterscreens.moc"
