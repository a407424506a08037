// The capture surface and the snap commands without a screen: hot keys, the way to the save
// dialog and back, crop once, one surface at a time.
#include "fake/fakedesktopcapture.h"
#include "painttools.h"
#include "screensnapeditor.h"
#include "screensnapsavedialog.h"
#include "screensnapwidget.h"
#include "snapcontroller.h"
#include "testmain.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// A single-colour image, 320×200 by default. It stands for the whole desktop, and at 160×100 for
// one screen.
QImage Desktop(QSize size = QSize(320, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 100, 110));
    return image;
}

// The global position comes from mapToGlobal. Press and move carry the left button in the held
// buttons, and release carries none.
void Send(QWidget *target, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
        Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A press, a move through the midpoint, a move to the end and a release, all on the editor's
// viewport. For example (10,10) to (60,60) passes through (35,35).
void Drag(ScreensnapEditor *editor, QPoint from, QPoint to)
{
    Send(editor->viewport(), QEvent::MouseButtonPress, from);
    Send(editor->viewport(), QEvent::MouseMove, (from + to) / 2);
    Send(editor->viewport(), QEvent::MouseMove, to);
    Send(editor->viewport(), QEvent::MouseButtonRelease, to);
}

// Only a key release is sent, and the tests expect each key to act on its release alone.
void Key(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

QString ToolLabel(ScreenSnapWidget *surface)
{
    return surface->Toolbox()->findChild<QLabel *>("lblCurrentTool")->text();
}

} // namespace

class TestScreenSnapWidget : public QObject
{
    Q_OBJECT

private:
    FakeDesktopCapture m_capture;
    // Recreated in init for every test, while the fake capture object lives on between tests.
    std::unique_ptr<SnapController> m_snap;

    ScreenSnapWidget *open()
    {
        m_snap->SnapWholeDesktop();
        return m_snap->Surface();
    }

private slots:
    void init()
    {
        // One 160×100 screen is the only display, so displays 2 and 3 are missing.
        m_capture.SetDesktop(Desktop());
        m_capture.SetScreens({ Desktop(QSize(160, 100)) });
        m_snap = std::make_unique<SnapController>(&m_capture);
        m_snap->SetUserName("Dana Dane");
        m_snap->SetTeam(10, "Team one");
    }

    void cleanup()
    {
        // The controller is destroyed first. Then every message box left at the top level is
        // deleted, so later searches by object name do not find boxes from earlier tests.
        m_snap.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(w))
                delete w;
    }

    void opensOverTheGrabbedPicture()
    {
        QSignalSpy opened(m_snap.get(), &SnapController::SurfaceOpened);
        ScreenSnapWidget *surface = open();
        QVERIFY(surface);
        QCOMPARE(opened.count(), 1);
        QVERIFY(surface->isVisible());
        QVERIFY(surface->windowFlags() & Qt::FramelessWindowHint);
        // The surface takes the size of the captured desktop and the editor fills it.
        QCOMPARE(surface->size(), QSize(320, 200));
        QCOMPARE(surface->Editor()->geometry(), QRect(0, 0, 320, 200));
        QVERIFY(surface->Toolbox()->isVisible());
        QCOMPARE(surface->TeamId(), 10);
        QCOMPARE(surface->Editor()->Pen().color(), QColor(Qt::red));
        QCOMPARE(surface->Editor()->Pen().width(), 1);
    }

    // While a surface is open, a second whole-desktop request and a display hotkey both grab
    // nothing and keep the same surface. The grab count rises by exactly one.
    void secondRequestIgnoredWhileOpen()
    {
        const int grabs = m_capture.GrabCount();
        ScreenSnapWidget *surface = open();
        m_snap->SnapWholeDesktop();
        m_snap->OnShortcut(SnapController::HotkeySnap1Display);
        QCOMPARE(m_capture.GrabCount(), grabs + 1);
        QCOMPARE(m_snap->Surface(), surface);
    }

    void displays_data()
    {
        QTest::addColumn<int>("hotkey");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QSize>("size");
        // Each hotkey row names the outcome it expects. The refusal text names the missing
        // display. An empty size means no surface was opened.
        QTest::newRow("whole desktop") << 6 << "" << QSize(320, 200);
        QTest::newRow("display 1") << 7 << "" << QSize(160, 100);
        QTest::newRow("display 2 missing") << 8 << "Can not capture 2 display!" << QSize();
        QTest::newRow("display 3 missing") << 9 << "Can not capture 3 display!" << QSize();
        QTest::newRow("not a snap key") << 5 << "" << QSize();
    }
    void displays()
    {
        QFETCH(int, hotkey);
        QFETCH(QString, refusal);
        QFETCH(QSize, size);
        m_snap->OnShortcut(hotkey);
        QCOMPARE(m_snap->Surface() ? m_snap->Surface()->size() : QSize(), size);
        QMessageBox *box = nullptr;
        // If several visible boxes carry the name, the last one in the list is taken.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "snapDisplayMissing" && w->isVisible())
                box = qobject_cast<QMessageBox *>(w);
        QCOMPARE(box ? box->text() : QString(), refusal);
        if (box)
            QCOMPARE(box->windowTitle(), QString("Screen Snap"));
    }

    // A null desktop image opens no surface.
    void nothingGrabbedOpensNothing()
    {
        m_capture.SetDesktop(QImage());
        m_snap->SnapWholeDesktop();
        QVERIFY(!m_snap->Surface());
    }

    // The surface's keys: the Ctrl+R / R rule, tools, toggles.
    void hotkeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("objects");
        // Each row starts from one object drawn with the pen. Ctrl+R alone resets to the pen and
        // clears the object. R with no modifier, with Shift or with Ctrl+Shift picks the rectangle
        // and keeps the object. Ctrl+Z undoes, Z alone does nothing, and Delete removes the last
        // object.
        QTest::newRow("Ctrl+R resets")
            << int(Qt::Key_R) << int(Qt::ControlModifier) << "Tool: pen" << 0;
        QTest::newRow("R") << int(Qt::Key_R) << 0 << "Tool: rectangle" << 1;
        QTest::newRow("Shift+R") << int(Qt::Key_R) << int(Qt::ShiftModifier) << "Tool: rectangle"
                                 << 1;
        QTest::newRow("Ctrl+Shift+R")
            << int(Qt::Key_R) << int(Qt::ControlModifier | Qt::ShiftModifier) << "Tool: rectangle"
            << 1;
        QTest::newRow("L") << int(Qt::Key_L) << 0 << "Tool: line" << 1;
        QTest::newRow("E") << int(Qt::Key_E) << 0 << "Tool: ellipse" << 1;
        QTest::newRow("T") << int(Qt::Key_T) << 0 << "Tool: text" << 1;
        QTest::newRow("C") << int(Qt::Key_C) << 0 << "Tool: callout" << 1;
        QTest::newRow("Ctrl+Z undoes")
            << int(Qt::Key_Z) << int(Qt::ControlModifier) << "Tool: pen" << 0;
        QTest::newRow("Z alone") << int(Qt::Key_Z) << 0 << "Tool: pen" << 1;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "Tool: pen" << 0;
    }
    void hotkeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, label);
        QFETCH(int, objects);
        ScreenSnapWidget *surface = open();
        // One drag with the default tool draws exactly one object.
        Drag(surface->Editor(), QPoint(10, 10), QPoint(60, 60));
        Key(surface->Editor(), key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(ToolLabel(surface), label);
        QCOMPARE(surface->Editor()->ObjectCount(), objects);
    }

    void redoKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("objects");
        // Two objects are drawn and one is undone. Ctrl+Shift+Z and Ctrl+Y redo it, giving 2,
        // while Y alone leaves 1.
        QTest::newRow("Ctrl+Shift+Z")
            << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2;
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier) << 2;
        QTest::newRow("Y alone") << int(Qt::Key_Y) << 0 << 1;
    }
    void redoKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, objects);
        ScreenSnapWidget *surface = open();
        Drag(surface->Editor(), QPoint(10, 10), QPoint(60, 60));
        Drag(surface->Editor(), QPoint(70, 10), QPoint(90, 60));
        Key(surface->Editor(), Qt::Key_Z, Qt::ControlModifier);
        // Undo goes to the editor and redo to the toolbox, so both widgets react to the keys.
        Key(surface->Toolbox(), key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(surface->Editor()->ObjectCount(), objects);
    }

    void togglesFromKeys()
    {
        ScreenSnapWidget *surface = open();
        PaintTools *tools = surface->Toolbox();
        // H turns on the highlighter and lowers the pen's alpha to 75. S turns fill off, and D
        // hides the toolbox and then shows it again.
        Key(surface->Editor(), Qt::Key_H);
        QVERIFY(tools->Highlighter());
        QCOMPARE(surface->Editor()->Pen().color().alpha(), 75);
        Key(surface->Editor(), Qt::Key_S);
        QVERIFY(!surface->Editor()->Fill());
        Key(surface->Editor(), Qt::Key_D);
        QVERIFY(!tools->isVisible());
        Key(surface->Editor(), Qt::Key_D);
        QVERIFY(tools->isVisible());
    }

    void undoEntriesFollowTheDrawing()
    {
        ScreenSnapWidget *surface = open();
        PaintTools *tools = surface->Toolbox();
        // QTRY_VERIFY polls while the event loop runs, so the action states may change after the
        // drag itself returns.
        QTRY_VERIFY(!tools->FindAction("undoTool")->isEnabled());
        Drag(surface->Editor(), QPoint(10, 10), QPoint(60, 60));
        QTRY_VERIFY(tools->FindAction("undoTool")->isEnabled());
        QVERIFY(tools->FindAction("deleteLastObject")->isEnabled());
        tools->FindAction("undoTool")->trigger();
        QTRY_VERIFY(!tools->FindAction("deleteLastObject")->isEnabled());
        QVERIFY(tools->FindAction("redoTool")->isEnabled());
    }

    void cropOnceForTheSurfacesLife()
    {
        ScreenSnapWidget *surface = open();
        PaintTools *tools = surface->Toolbox();
        tools->CropScreen();
        // A drag from (20,30) to (220,130) spans 200×100. The surface, the editor and the rendered
        // picture all take that size.
        Drag(surface->Editor(), QPoint(20, 30), QPoint(220, 130));
        QCOMPARE(surface->size(), QSize(200, 100));
        QCOMPARE(surface->Editor()->size(), QSize(200, 100));
        QVERIFY(!tools->FindAction("crop")->isEnabled());
        QCOMPARE(ToolLabel(surface), QString("Tool: pen"));
        // A Ctrl+R reset does not enable crop again, so cropping stays possible only once for each
        // surface.
        Key(surface->Editor(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(!tools->FindAction("crop")->isEnabled());
        QCOMPARE(surface->Editor()->RenderPicture().size(), QSize(200, 100));
    }

    // Escape leads to the save dialog; "Draw" comes back to every object; the other ways out
    // close the surface.
    void leavingAndComingBack()
    {
        // QPointer turns null when its widget is deleted, which lets the test see that the surface
        // and the dialog are destroyed.
        QPointer<ScreenSnapWidget> surface = open();
        Drag(surface->Editor(), QPoint(10, 10), QPoint(60, 60));
        Key(surface->Editor(), Qt::Key_Escape);
        QVERIFY(!surface->isVisible());
        QVERIFY(!surface->Toolbox()->isVisible());
        QPointer<ScreenSnapSaveDialog> dialog = surface->SaveDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit *>("txtUserName")->text(), QString("Dana Dane"));
        QCOMPARE(dialog->findChild<QLineEdit *>("txtTeamName")->text(), QString("Team one"));
        // The dialog receives the picture at the full 320×200 desktop size.
        QCOMPARE(dialog->Picture().size(), QSize(320, 200));
        dialog->findChild<QPushButton *>("btnDraw")->click();
        QVERIFY(surface->isVisible());
        QVERIFY(surface->Toolbox()->isVisible());
        // Coming back through "Draw" keeps the object drawn before Escape.
        QCOMPARE(surface->Editor()->ObjectCount(), 1);
        // The next visit gets a new dialog.
        surface->Toolbox()->FindAction("exit")->trigger();
        QTRY_VERIFY(!dialog);
        QVERIFY(surface->SaveDialog()->isVisible());
        // Discard deletes the surface and clears the controller's surface, so a new snap can open.
        surface->SaveDialog()->findChild<QPushButton *>("btnDiscard")->click();
        QTRY_VERIFY(!surface);
        QVERIFY(!m_snap->Surface());
        // A new snap can be taken now.
        QVERIFY(open());
    }

    void uploadIsHandedOnOnce()
    {
        QPointer<ScreenSnapWidget> surface = open();
        QSignalSpy ready(surface.data(), &ScreenSnapWidget::screenIsReady);
        Key(surface->Editor(), Qt::Key_Escape);
        surface->SaveDialog()->findChild<QPushButton *>("btnUpload")->click();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().at(0).toString(), QString("Whole desktop"));
        // The title is the default one, and the permission is 1 because the team option is checked
        // by default.
        QCOMPARE(ready.first().at(2).toInt(), 1);
        QTRY_VERIFY(!surface);
    }

    void failedUploadIsTold()
    {
        // An upload error for either kind shows the same box, and after two errors only one is
        // visible.
        m_snap->OnApiDataError(RestAPI::ScreenshotUpload, 0);
        m_snap->OnApiDataError(RestAPI::ScreensnapUpload, 0);
        int boxes = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            boxes += w->objectName() == "snapUploadFailed" && w->isVisible();
        QCOMPARE(boxes, 1);
    }
};

KW_TEST_MAIN(TestScreenSnapWidget)
#include "tst_screensnapwidget.moc"
