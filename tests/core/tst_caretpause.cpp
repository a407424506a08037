/*
 * Checks, for a plain editor, a rich editor and a read-only plain editor, that a window watched by
 * CaretPause gets no cursor-blink timer events while it is hidden and blinks again once shown. The
 * test finds the editor's inner QWidgetTextControl and counts its timer events with BlinkCounter.
 * It shows and focuses the window, then hides it while sending a focus-in event so the editor
 * still holds focus. It then waits with the count reset and expects zero events, and finally
 * checks that showing the window again leaves the read-only flag as it was.
 */
#include "caretpause.h"
#include "testmain.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Counts the timer events of an editor's text control: its cursor blink.
class BlinkCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        // Returning false lets every timer event still reach the control, so counting never stops
        // the blink itself.
        return false;
    }
};

} // namespace

// The cursor of a hidden window's editor stops blinking and comes back with the window.
class TestCaretPause : public QObject
{
    Q_OBJECT

private slots:
    void hiddenWindowsDoNotBlink_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("plain text") << "plain" << false;
        QTest::newRow("rich text") << "rich" << false;
        QTest::newRow("read-only stays read-only") << "plain" << true;
    }
    void hiddenWindowsDoNotBlink()
    {
        QFETCH(QString, editor);
        QFETCH(bool, readOnly);
        QDialog window;
        auto *layout = new QVBoxLayout(&window);
        QWidget *edit = editor == "plain" ? static_cast<QWidget *>(new QPlainTextEdit(&window))
                                          : static_cast<QWidget *>(new QTextEdit(&window));
        layout->addWidget(edit);
        auto isReadOnly = [edit] {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
                return plain->isReadOnly();
            return static_cast<QTextEdit *>(edit)->isReadOnly();
        };
        // Only a plain editor is made read-only, which is all the table asks for; the rich row
        // always stays editable.
        if (readOnly) {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
                plain->setReadOnly(true);
        }
        CaretPause pause;
        pause.Watch(&window);
        QObject *control = nullptr;
        for (QObject *child : edit->findChildren<QObject *>())
            if (child->inherits("QWidgetTextControl"))
                control = child;
        QVERIFY(control);
        BlinkCounter blinks;
        control->installEventFilter(&blinks);

        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(edit->hasFocus(), true);
        // A read-only editor is not expected to blink, so the first wait for blinks is skipped for
        // that row.
        if (!readOnly)
            QTRY_VERIFY(blinks.count > 0);

        window.hide();
        QCoreApplication::processEvents();
        // As on a desktop that does not take the focus from a hidden window.
        QFocusEvent keptFocus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(edit, &keptFocus);
        // Reset after the hide, so only events during the hidden period count toward the zero
        // below.
        blinks.count = 0;
        // The wait must be long enough for an unpaused caret to blink at least once, or a zero
        // count would prove nothing.
        QTest::qWait(1300);
        QCOMPARE(blinks.count, 0);

        window.show();
        QCOMPARE(isReadOnly(), readOnly);
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        if (!readOnly)
            QTRY_VERIFY(blinks.count > 0);
    }
};

KW_TEST_MAIN(TestCaretPause)
#include "tst_caretpause.moc"
