// The toolbox's commands as the surface receives them, and the text dialog's answers.
#include "painttools.h"
#include "testmain.h"
#include "texttool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

using Commands = QList<QPair<int, QVariant>>;

// The toolbox with its commands recorded from construction on.
struct Toolbox
{
    // Connects before any test step runs, so every ToolAction emitted from construction on is
    // recorded; both dialog hooks are replaced so that no modal dialog opens during a test.
    Toolbox()
    {
        // Each emission is stored as the command converted to int plus its argument, in emission
        // order, so comparing `sent` with a Commands list checks both the values and their order.
        QObject::connect(&tools, &PaintTools::ToolAction, [this](QVariant c, QVariant a) {
            sent.append({ c.toInt(), a });
        });
        // The colour hook returns `picked` whatever the initial colour is; the tests below set
        // `picked` to an invalid QColor to answer the dialog as cancelled.
        tools.colorDialog = [this](const QColor &, QWidget *) { return picked; };
        // The width hook reports success only for a positive `typed`: typed 42 gives *ok true and
        // 42, while typed 0 gives *ok false and hands back `initial` unchanged, as a cancelled
        // input dialog would.
        tools.widthDialog = [this](const QString &, int initial, bool *ok) {
            *ok = typed > 0;
            return typed > 0 ? typed : initial;
        };
    }
    // Looks the action up by its object name through the toolbox; callers dereference the result
    // directly, so a misspelt name ends the test with a null access rather than a failed check.
    QAction *action(const QString &name) { return tools.FindAction(name); }
    // Matches the visible text exactly, including any tab and shortcut, and returns the first
    // match or nullptr; entries such as "5 px" and "Select..." must be spelt as the menu shows
    // them.
    QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Finds the label by object name, so the test sees the text the user sees.
    QString label(const char *name) { return tools.findChild<QLabel *>(name)->text(); }
    PaintTools tools;
    Commands sent;
    QColor picked;
    // Zero or less makes the width hook answer as cancelled.
    int typed = 0;
};

// Copies the colour and replaces only its alpha; the highlighter expectations are built from this,
// e.g. Alpha(Qt::red, 75) is red with alpha 75.
QColor Alpha(const QColor &c, int alpha)
{
    QColor out(c);
    out.setAlpha(alpha);
    return out;
}

} // namespace

class TestPaintTools : public QObject
{
    Q_OBJECT

private slots:
    // The state right after construction, before any command: pen, 1 px, opaque red, solid on,
    // nothing to delete yet.
    void startsWithRedOnePixelPenSolid()
    {
        Toolbox t;
        QCOMPARE(t.label("lblCurrentTool"), QString("Tool: pen"));
        QCOMPARE(t.label("lblCurrentLineWidth"), QString("1 px"));
        QCOMPARE(t.tools.Color(), QColor(255, 0, 0));
        QVERIFY(t.tools.Solid());
        QVERIFY(t.action("solid")->isChecked());
        QVERIFY(!t.action("deleteLastObject")->isEnabled());
        // The pen is selected: its object can be moved, not resized.
        QVERIFY(t.tools.MoveMenu()->isEnabled());
        QVERIFY(!t.tools.ResizeMenu()->isEnabled());
        QVERIFY(t.action("pen")->isChecked());
        // The toolbox is expected at this fixed size as soon as it is constructed.
        QCOMPARE(t.tools.size(), QSize(301, 71));
        // The menu shows the keys the surface handles.
        QCOMPARE(t.action("resetTool")->text(), QString("Reset\tCtrl+R"));
    }

    // Tool entries: label, command, check marks and the object submenus.
    void tools_data()
    {
        // One row per tool entry: the object name to trigger, the label text afterwards, the
        // command number it sends, and whether the move and resize submenus are then enabled.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("resize");
        QTest::newRow("pen") << "pen"
                             << "Tool: pen" << 7 << true << false;
        QTest::newRow("line") << "line"
                              << "Tool: line" << 8 << true << false;
        QTest::newRow("rectangle") << "rect"
                                   << "Tool: rectangle" << 9 << true << true;
        QTest::newRow("ellipse") << "ellipse"
                                 << "Tool: ellipse" << 10 << true << true;
        QTest::newRow("text") << "textTool"
                              << "Tool: text" << 11 << true << false;
        QTest::newRow("callout") << "callout"
                                 << "Tool: callout" << 12 << true << false;
        QTest::newRow("blur") << "blurTool"
                              << "Tool: blur" << 13 << false << false;
        QTest::newRow("crop") << "crop"
                              << "Tool: crop" << 14 << false << false;
    }
    void tools()
    {
        QFETCH(QString, entry);
        QFETCH(QString, label);
        QFETCH(int, command);
        QFETCH(bool, move);
        QFETCH(bool, resize);
        // Each row runs on a fresh toolbox.
        Toolbox t;
        // Switching to the ellipse first means even the pen row, the initial tool, has to move the
        // check mark back.
        t.action("ellipse")->trigger();
        // Drops the ellipse's own command, so only the triggered entry's command is compared.
        t.sent.clear();
        t.action(entry)->trigger();
        // A plain tool selection carries 0 as its argument.
        QCOMPARE(t.sent, Commands({ { command, 0 } }));
        QCOMPARE(t.label("lblCurrentTool"), label);
        QCOMPARE(t.tools.MoveMenu()->isEnabled(), move);
        QCOMPARE(t.tools.ResizeMenu()->isEnabled(), resize);
        // Exactly the triggered entry is checked among these seven; crop is not in the list, so
        // for the crop row all seven must be unchecked.
        for (const char *name :
            { "pen", "line", "rect", "ellipse", "textTool", "callout", "blurTool" })
            QCOMPARE(t.action(name)->isChecked(), entry == QLatin1String(name));
    }

    void arrows_data()
    {
        // The expected mode is start + 2 × end: start only gives 1, end only 2, both 3, neither 0.
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("end");
        QTest::addColumn<int>("mode");
        QTest::newRow("ending only") << false << true << 2;
        QTest::newRow("starting only") << true << false << 1;
        QTest::newRow("both") << true << true << 3;
        QTest::newRow("neither") << false << false << 0;
    }
    void arrows()
    {
        QFETCH(bool, start);
        QFETCH(bool, end);
        QFETCH(int, mode);
        Toolbox t;
        // Beginning on the rectangle lets the later checks tell whether SetLine moved the check
        // mark away from it.
        t.action("rect")->trigger();
        t.action("startArrow")->setChecked(start);
        t.action("endArrow")->setChecked(end);
        t.sent.clear();
        // SetLine reads both arrow actions and sends command 8 with the combined mode as its
        // argument.
        t.tools.SetLine();
        QCOMPARE(t.sent, Commands({ { 8, mode } }));
        QCOMPARE(t.label("lblCurrentTool"), QString("Tool: line"));
        // Only the plain line moves the check mark.
        QCOMPARE(t.action("line")->isChecked(), mode == 0);
        QCOMPARE(t.action("rect")->isChecked(), mode != 0);
    }

    void highlighter()
    {
        Toolbox t;
        // Construction emits nothing that should count here, so the record starts empty.
        t.sent.clear();
        t.tools.HighLighterAction();
        t.tools.HighLighterAction();
        // The first toggle sends command 4 with true, then red at alpha 75; the second sends 4
        // with false, then opaque red again, so the two calls must alternate.
        QCOMPARE(t.sent,
            Commands(
                { { 4, true }, { 2, Alpha(Qt::red, 75) }, { 4, false }, { 2, QColor(Qt::red) } }));
        // A third toggle leaves the highlighter on for the colour checks that follow.
        t.tools.HighLighterAction();
        t.sent.clear();
        // A named colour is sent opaque; a picked one takes the highlighter's alpha.
        t.tools.SelectColor(t.entry(t.tools.ColorMenu(), "Yellow"));
        QCOMPARE(t.sent, Commands({ { 2, QColor(Qt::yellow) } }));
        QVERIFY(t.action("highlighter")->isChecked());
        t.sent.clear();
        t.picked = Qt::blue;
        // A click on the current colour label opens the colour hook, which answers blue; with the
        // highlighter on, blue is sent with alpha 75.
        QTest::mouseClick(t.tools.findChild<QLabel *>("lblCurrentColor"), Qt::LeftButton);
        QCOMPARE(t.sent, Commands({ { 2, Alpha(Qt::blue, 75) } }));
    }

    void colorDialogCancelledKeepsTheColour()
    {
        Toolbox t;
        // Green is chosen first so there is a colour and a check mark to keep.
        t.tools.SelectColor(t.entry(t.tools.ColorMenu(), "Green"));
        t.sent.clear();
        // An invalid colour is what the colour hook returns here, as a cancelled dialog.
        t.picked = QColor(); // cancelled
        // Both ways into the dialog are tried: the "Select..." entry and the click on the colour
        // label; neither may send a command.
        t.tools.SelectColor(t.entry(t.tools.ColorMenu(), "Select..."));
        QTest::mouseClick(t.tools.findChild<QLabel *>("lblCurrentColor"), Qt::LeftButton);
        QVERIFY(t.sent.isEmpty());
        QCOMPARE(t.tools.Color(), QColor(Qt::green));
        // The check mark goes back to Green rather than staying on "Select...".
        QVERIFY(t.entry(t.tools.ColorMenu(), "Green")->isChecked());
        QVERIFY(!t.entry(t.tools.ColorMenu(), "Select...")->isChecked());
        // With a valid answer the same entry sends the colour exactly as picked; the highlighter
        // is off, so it stays opaque.
        t.picked = QColor(10, 20, 30);
        t.tools.SelectColor(t.entry(t.tools.ColorMenu(), "Select..."));
        QCOMPARE(t.sent, Commands({ { 2, QColor(10, 20, 30) } }));
    }

    void width_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("checked");
        // Rows: a listed width keeps its entry checked; a typed width leaves no entry checked; 500
        // comes back as 70; a cancelled dialog keeps the 3 chosen before.
        QTest::newRow("5 px") << "5 px" << 0 << 5 << true;
        QTest::newRow("typed") << "Select..." << 42 << 42 << false;
        QTest::newRow("typed too wide") << "Select..." << 500 << 70 << false;
        QTest::newRow("cancelled") << "Select..." << 0 << 3 << false;
    }
    void width()
    {
        QFETCH(QString, entry);
        QFETCH(int, typed);
        QFETCH(int, width);
        QFETCH(bool, checked);
        Toolbox t;
        // 3 px is chosen first, so the cancelled row can be told apart from the default of 1.
        t.tools.SelectWidth(t.entry(t.tools.WidthMenu(), "3 px"));
        t.sent.clear();
        t.typed = typed;
        t.tools.SelectWidth(t.entry(t.tools.WidthMenu(), entry));
        // Command 3 is sent even when the dialog is cancelled, carrying the kept width.
        QCOMPARE(t.sent, Commands({ { 3, width } }));
        QCOMPARE(t.label("lblCurrentLineWidth"), QString("%1 px").arg(width));
        // Counts the checked width entries: 1 for a listed width, 0 for a typed or cancelled
        // answer.
        int marks = 0;
        for (QAction *a : t.tools.WidthMenu()->actions())
            marks += a->isChecked();
        QCOMPARE(marks, checked ? 1 : 0);
    }

    void moveAndResizeEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("pixels");
        // The pixel count in each row comes from the entry's name: 5 for up5px and decHeight5px, 1
        // for the others.
        QTest::newRow("up5px") << "up5px" << 15 << 5;
        QTest::newRow("right1px") << "right1px" << 18 << 1;
        QTest::newRow("decHeight5px") << "decHeight5px" << 19 << 5;
        QTest::newRow("incWidth1px") << "incWidth1px" << 22 << 1;
    }
    void moveAndResizeEntries()
    {
        QFETCH(QString, name);
        QFETCH(int, command);
        QFETCH(int, pixels);
        Toolbox t;
        t.sent.clear();
        QAction *a = t.action(name);
        QVERIFY(a);
        // In these rows commands 15 and 18 are moves and 19 and 22 are resizes, so the split at 19
        // sends each action to the slot that handles it.
        if (command < 19)
            t.tools.MoveObject(a);
        else
            t.tools.ResizeLastObject(a);
        QCOMPARE(t.sent, Commands({ { command, pixels } }));
    }

    void resetGreysUndoAndObjectMenus()
    {
        Toolbox t;
        // The rectangle enables both submenus, so the reset below has something to grey out.
        t.tools.SetRectangle();
        t.tools.SetActionEnabled("undoTool", true);
        t.sent.clear();
        // Reset sends command 1 with 0, disables undo and greys both object submenus.
        t.tools.ResetAction();
        QCOMPARE(t.sent, Commands({ { 1, 0 } }));
        QVERIFY(!t.action("undoTool")->isEnabled());
        QVERIFY(!t.tools.MoveMenu()->isEnabled());
        QVERIFY(!t.tools.ResizeMenu()->isEnabled());
        // Choosing a resizable tool again turns the resize submenu back on.
        t.tools.SetEllipse();
        QVERIFY(t.tools.ResizeMenu()->isEnabled());
    }

    void hideToolboxTwice()
    {
        Toolbox t;
        // The toolbox must be shown first for HideToolBox to have something to hide.
        t.tools.show();
        // HideToolBox toggles: the first call hides, the second shows again.
        t.tools.HideToolBox();
        QVERIFY(!t.tools.isVisible());
        // The menu text follows the state and keeps the D key after the tab.
        QCOMPARE(t.action("toolBox")->text(), QString("Show tool box\tD"));
        t.tools.HideToolBox();
        QVERIFY(t.tools.isVisible());
        QCOMPARE(t.action("toolBox")->text(), QString("Hide tool box\tD"));
        // The user cannot close it on its own.
        t.tools.close();
        // Close is refused, so the toolbox stays visible.
        QVERIFY(t.tools.isVisible());
    }

    void exitAndUndoEntries()
    {
        Toolbox t;
        // Exit raises OnExit in addition to sending its command.
        QSignalSpy exit(&t.tools, &PaintTools::OnExit);
        t.sent.clear();
        t.action("exit")->trigger();
        t.action("undoTool")->trigger();
        // Redo is enabled by hand, since nothing has been undone yet.
        t.action("redoTool")->setEnabled(true);
        t.action("redoTool")->trigger();
        t.tools.DeleteLastObject();
        QCOMPARE(exit.count(), 1);
        // The three commands are compared in call order, and DeleteLastObject adds none of its own
        // here.
        QCOMPARE(t.sent, Commands({ { 0, 0 }, { 25, 0 }, { 24, 0 } }));
    }

    void textDialogContrast_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("contrast");
        QTest::addColumn<QColor>("background");
        // With contrast on, the expected background is the colour the dialog chooses against the
        // text: cyan for red, white for black; with it off, an invalid colour.
        QTest::newRow("red on cyan") << QColor(Qt::red) << true << QColor(0, 255, 255);
        QTest::newRow("black on white") << QColor(Qt::black) << true << QColor(255, 255, 255);
        QTest::newRow("no contrast") << QColor(Qt::red) << false << QColor();
    }
    void textDialogContrast()
    {
        QFETCH(QColor, text);
        QFETCH(bool, contrast);
        QFETCH(QColor, background);
        textTool dialog;
        QSignalSpy done(&dialog, &textTool::TextEditCompleted);
        // Reset first, so the dialog starts from its cleared text before the fields are filled.
        dialog.Reset();
        dialog.SetTextColor(text);
        dialog.findChild<QCheckBox *>("chkContrast")->setChecked(contrast);
        dialog.findChild<QPlainTextEdit *>("txtUserText")->setPlainText("Hi");
        dialog.findChild<QPushButton *>("btnOK")->click();
        QCOMPARE(done.count(), 1);
        // The signal's first argument carries the text properties and its second a flag that is
        // expected to be false here.
        const auto property = done.first().first().value<textTool::TEXT_PROPERTY>();
        QCOMPARE(property.text, QString("Hi"));
        QCOMPARE(property.color, text);
        QCOMPARE(property.contrast, contrast);
        QCOMPARE(property.background, background);
        QCOMPARE(done.first().at(1).toBool(), false);
        // With contrast on, the preview label's style sheet must begin with that background as
        // rgb().
        if (contrast)
            QVERIFY(dialog.findChild<QLabel *>("lblTestText")
                        ->styleSheet()
                        .startsWith(QString::asprintf("background-color: rgb(%d, %d, %d);",
                            background.red(), background.green(), background.blue())));
    }

    // Reset keeps the check boxes and gives their styles to the new font, so what the boxes
    // show is what the text gets.
    void textDialogResetKeepsBoxesAndFontInStep()
    {
        textTool dialog;
        // Bold and italic are turned on by clicks, as a user would, and the font follows them.
        dialog.findChild<QCheckBox *>("chkBold")->click();
        dialog.findChild<QCheckBox *>("chkItalic")->click();
        // Typing 24 into the size box changes the current font at once.
        dialog.findChild<QComboBox *>("cmbFontSize")->setCurrentText("24");
        QCOMPARE(dialog.CurrentFont().pointSize(), 24);
        // Callout mode is set just before Reset, so the reset can be seen clearing it.
        dialog.SetCalloutMode();
        dialog.Reset();
        QVERIFY(!dialog.CalloutMode());
        QVERIFY(dialog.findChild<QCheckBox *>("chkBold")->isChecked());
        QVERIFY(dialog.CurrentFont().bold());
        QVERIFY(dialog.CurrentFont().italic());
        QVERIFY(!dialog.CurrentFont().underline());
        auto *sizes = dialog.findChild<QComboBox *>("cmbFontSize");
        // The size list holds 17 entries.
        QCOMPARE(sizes->count(), 17);
        // After Reset the font size is the one in the combo box, so the box and the font agree.
        QCOMPARE(dialog.CurrentFont().pointSize(), sizes->currentText().toInt());
        QVERIFY(dialog.CurrentFont().pointSize() >= 8);
        QVERIFY(dialog.findChild<QPlainTextEdit *>("txtUserText")->toPlainText().isEmpty());
        // A size that is not a number falls back to the default size.
        sizes->setEditText("big");
        QCOMPARE(dialog.CurrentFont().pointSize(), QApplication::font().pointSize());
    }

    void textDialogCancelSendsNothing()
    {
        textTool dialog;
        QSignalSpy done(&dialog, &textTool::TextEditCompleted);
        // Shown first, so the cancel can be seen hiding it.
        dialog.show();
        dialog.findChild<QPushButton *>("btnCancel")->click();
        QVERIFY(!dialog.isVisible());
        // Cancel hides the dialog and emits nothing.
        QCOMPARE(done.count(), 0);
    }
};

KW_TEST_MAIN(TestPaintTools)
#include "tst_painttools.moc"
