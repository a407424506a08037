/*
 * Tests the popup window's screenshot, message, memo and preview-strip modes. The checks cover its
 * slide and countdown, its close and discard signals, its handling of X server configure notices
 * and its sound. init silences sound and builds a new popup, and cleanup destroys it. Where single
 * steps matter, the tests call AnimationEvent and PopupTimeLive directly; elsewhere they let the
 * popup's own timers run and wait with QTRY. The PopupSound tests check the private sound copies
 * that playing relies on, judging a rewrite by the copy's bytes, inode and modification time.
 */
#include "kwresources.h"
#include "popupsound.h"
#include "popupwindow.h"
#include "previewwidget.h"
#include "settingsprovider.h"
#include "stylesheet.h"
#include "testmain.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <xcb/xproto.h>

// Collects what a widget repaints.
class PaintRecorder : public QObject
{
public:
    // The union of every area repainted since it was last cleared.
    QRegion region;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        // Returning false lets the widget still paint; the filter only watches.
        return false;
    }
};

// The popup with its native event handler in reach.
class NativePopup : public popupWindow
{
public:
    using popupWindow::nativeEvent;
};

// The popup's rules offscreen. The animation and countdown slots are driven by hand where the
// steps matter; elsewhere the timers run (KW_TIME_SCALE=20: a countdown second is 50 ms).
class TestPopupWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<popupWindow> m_popup;

    // Looks children up on the current popup, which init replaces for each test.
    template <typename T> T *child(const char *name) const { return m_popup->findChild<T *>(name); }
    // Positions are checked against the primary screen's available area, not its full geometry.
    QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    static QPixmap Shot()
    {
        QPixmap pixmap(800, 600);
        pixmap.fill(QColor(40, 120, 200));
        return pixmap;
    }

    // A false return means the show was accepted; while a popup is up the same call returns true
    // and changes nothing.
    void showShot(int liveTime = 2000)
    {
        QVERIFY(
            !m_popup->ShowScreenshot("jdoe", "Acme", "editor - main.cpp", Shot(), liveTime, 10));
    }

    // Runs the animation by hand until the popup rests; returns the steps seen.
    QList<int> rise()
    {
        QList<int> ys { m_popup->y() };
        // Steps while the popup is still below its resting y; the 1000 cap keeps a stuck animation
        // from hanging the test.
        for (int i = 0; i < 1000 && m_popup->y() > area().bottom() - m_popup->height(); ++i) {
            m_popup->AnimationEvent();
            ys << m_popup->y();
        }
        m_popup->AnimationEvent(); // at rest: the countdown starts
        return ys;
    }

private slots:
    void initTestCase()
    {
        KwInitResources();
        SettingsProvider::Instance()->GetSettings();
    }
    void init()
    {
        // Sound is off by default, so only the sound tests play anything.
        SettingsProvider::Instance()->SetValue("SOUND_MODE", 0);
        m_popup = std::make_unique<popupWindow>();
    }
    void cleanup() { m_popup.reset(); }

    void form()
    {
        // The window flags are compared as one number, so any change to the flag set shows up
        // here.
        QCOMPARE(m_popup->windowFlags(), Qt::WindowFlags(2061));
        QCOMPARE(m_popup->size(), QSize(247, 143));
        QCOMPARE(child<QLabel>("lblDiscard_2")->text(), QString("DISCARDED!"));
        QCOMPARE(child<QPushButton>("btnDiscard")->text(), QString("TRASH"));
        QCOMPARE(child<QStackedWidget>("stackedWidget")->count(), 3);
        // names, titles and memos are shown as text, never as markup
        for (const char *name : { "lblCaption", "lblActiveWindowName", "lblCaption_2", "lblMemo" })
            QCOMPARE(child<QLabel>(name)->textFormat(), Qt::PlainText);
    }

    void screenshotRisesCountsAndFalls()
    {
        QSignalSpy closed(m_popup.get(), &popupWindow::OnPopupWindowClose);
        showShot(5000);
        QVERIFY(m_popup->isVisible());
        QCOMPARE(m_popup->Mode(), int(popupWindow::ModeScreenshot));
        QCOMPARE(child<QLabel>("lblCaption")->text(), QString("jdoe - Acme"));
        QCOMPARE(child<QLabel>("lblActiveWindowName")->text(), QString("editor - main.cpp"));
        QVERIFY(child<QLabel>("lblPopupText")->isHidden());
        QVERIFY(child<QLabel>("lblDiscard_2")->isHidden());
        // The rest position is one pixel inside the right and bottom edges of the available area;
        // the show starts 10 px below the area's bottom, with x already at rest.
        const int restX = area().x() + area().width() - 247 - 1;
        const int restY = area().y() + area().height() - 143 - 1;
        QCOMPARE(m_popup->pos(), QPoint(restX, area().y() + area().height() + 10));

        const QList<int> ys = rise();
        // Each rising step is 5 px. The last pair is skipped because the distance, height + 10 -
        // (-144) = 154 px, is not a multiple of 5, so the final step is shorter.
        for (int i = 1; i + 1 < ys.size(); ++i)
            QCOMPARE(ys[i - 1] - ys[i], 5);
        QCOMPARE(m_popup->y(), restY);

        // With 5000 ms the countdown shows 5 and drops by one per PopupTimeLive; the fifth call
        // ends it, so four values follow the first.
        QList<int> counted { m_popup->SecondsLeft() };
        for (int i = 0; i < 5; ++i) {
            m_popup->PopupTimeLive();
            if (i < 4)
                counted << m_popup->SecondsLeft();
        }
        QCOMPARE(counted, QList<int>({ 5, 4, 3, 2, 1 }));

        // the fall: 10 pixels a step, then hidden with one close signal
        int last = m_popup->y();
        m_popup->AnimationEvent();
        QCOMPARE(m_popup->y() - last, 10);
        QTRY_VERIFY(!m_popup->isVisible());
        QCOMPARE(closed.count(), 1);
        // Waiting a little longer shows that the close signal is not emitted a second time.
        QTest::qWait(100);
        QCOMPARE(closed.count(), 1);
    }

    // The X server's notice of each slide step is not handed on to the toolkit; other notices are.
    void slideStepNoticesAreDropped_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("hiddenSince");
        QTest::addColumn<int>("responseType");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("dropped"); // of three notices in a row
        // Each AnimationEvent is one slide step and earns one notice to swallow, so with n steps
        // the first n of three matching notices are dropped. A notice is only dropped while the
        // popup is shown and at the popup's size. It must also be a configure notice without the
        // 0x80 bit, which the X protocol sets on events sent by another client.
        const int notice = XCB_CONFIGURE_NOTIFY;
        const QSize popup(247, 143);
        QTest::newRow("one step") << 1 << false << notice << popup << 1;
        QTest::newRow("two steps") << 2 << false << notice << popup << 2;
        QTest::newRow("no step") << 0 << false << notice << popup << 0;
        QTest::newRow("hidden since the steps") << 2 << true << notice << popup << 0;
        QTest::newRow("sent by another client") << 2 << false << (notice | 0x80) << popup << 0;
        QTest::newRow("of another size") << 2 << false << notice << QSize(80, 143) << 0;
        QTest::newRow("another event") << 2 << false << int(XCB_EXPOSE) << popup << 0;
    }
    void slideStepNoticesAreDropped()
    {
        QFETCH(int, steps);
        QFETCH(bool, hiddenSince);
        QFETCH(int, responseType);
        QFETCH(QSize, size);
        QFETCH(int, dropped);
        NativePopup popup;
        QVERIFY(!popup.ShowScreenshot("jdoe", "Acme", "editor", Shot(), 5000, 10));
        const int startY = popup.y();
        for (int i = 0; i < steps; ++i)
            popup.AnimationEvent();
        QCOMPARE(popup.y(), startY - 5 * steps);
        if (hiddenSince)
            popup.hide();

        // The notice names the popup's own window and its current position, as the server would
        // report them after a step.
        xcb_configure_notify_event_t event {};
        event.response_type = uint8_t(responseType);
        event.event = event.window = xcb_window_t(popup.winId());
        event.x = int16_t(popup.x());
        event.y = int16_t(popup.y());
        event.width = uint16_t(size.width());
        event.height = uint16_t(size.height());
        int seen = 0;
        for (int i = 0; i < 3; ++i) {
            long result = 0;
            // A true return from nativeEvent means the notice was consumed and not passed on.
            if (popup.nativeEvent("xcb_generic_event_t", &event, &result))
                ++seen;
        }
        QCOMPARE(seen, dropped);
    }

    // A countdown second repaints the number's ball alone, and nothing where no number shows.
    void countdownRepaintsOnlyWhatChanges_data()
    {
        QTest::addColumn<bool>("screenshot");
        QTest::newRow("screenshot") << true;
        QTest::newRow("message") << false;
    }
    void countdownRepaintsOnlyWhatChanges()
    {
        QFETCH(bool, screenshot);
        if (screenshot)
            showShot(5000);
        else
            QVERIFY(!m_popup->ShowMessage("jdoe", "Acme", "Hello", 5000, 10, false));
        rise();
        auto *stack = child<QStackedWidget>("stackedWidget");
        PaintRecorder painted;
        stack->installEventFilter(&painted);
        // Pending paints from the rise are flushed and the region cleared, so only what one tick
        // repaints is recorded; events are processed twice to let a deferred update run.
        QCoreApplication::processEvents();
        painted.region = QRegion();
        m_popup->PopupTimeLive();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (!screenshot) {
            QVERIFY(painted.region.isEmpty());
            return;
        }
        QVERIFY(!painted.region.isEmpty());
        const QRect box = painted.region.boundingRect();
        // A box larger than 64 px in either direction means more than the countdown number was
        // repainted.
        QVERIFY2(box.width() <= 64 && box.height() <= 64,
            qPrintable(QString("repainted %1x%2").arg(box.width()).arg(box.height())));
    }

    void runsOnItsOwnTimers()
    {
        QSignalSpy closed(m_popup.get(), &popupWindow::OnPopupWindowClose);
        showShot(2000);
        // 2000 ms of countdown plus the rise and fall finish well inside the 5 s limit at the
        // scaled time.
        QTRY_VERIFY_WITH_TIMEOUT(!m_popup->isVisible(), 5000);
        QCOMPARE(closed.count(), 1);
    }

    void showWhileVisibleChangesNothing()
    {
        showShot();
        const QPoint pos = m_popup->pos();
        // Every show call is refused, returning true, while the screenshot popup is up.
        QVERIFY(m_popup->ShowScreenshot("other", "Zeta", "x", Shot(), 9000, 10));
        QVERIFY(m_popup->ShowMessage("a", "b", "text", 9000, 10, false));
        QVERIFY(m_popup->ShowMemo("a", "b", "memo", "Memo...", 9000, 15));
        QCOMPARE(child<QLabel>("lblCaption")->text(), QString("jdoe - Acme"));
        QCOMPARE(m_popup->Mode(), int(popupWindow::ModeScreenshot));
        QCOMPARE(m_popup->SecondsLeft(), 2);
        // The timers keep running during the calls, so the popup may have risen a little but must
        // not jump.
        QVERIFY(qAbs(m_popup->pos().y() - pos.y()) < 50); // still rising from where it was
    }

    void closeSignalRules_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("closes");
        QTest::addColumn<int>("discards");
        // Only the discard button reports a discard, and then no close; every other way out
        // reports exactly one close.
        QTest::newRow("close label") << "close" << 1 << 0;
        QTest::newRow("discard") << "discard" << 0 << 1;
        QTest::newRow("hidden by the caller") << "hide" << 1 << 0;
        QTest::newRow("preview clicked") << "preview-click" << 1 << 0;
        QTest::newRow("close label with preview") << "preview-close" << 1 << 0;
        QTest::newRow("discard in the strip") << "preview-discard" << 0 << 1;
    }
    void closeSignalRules()
    {
        QFETCH(QString, how);
        QFETCH(int, closes);
        QFETCH(int, discards);
        QSignalSpy closed(m_popup.get(), &popupWindow::OnPopupWindowClose);
        QSignalSpy discarded(m_popup.get(), &popupWindow::OnDiscardButtonClick);
        // A 60 s countdown keeps the timer from closing the popup during the test.
        showShot(60000);
        rise();
        if (how.startsWith("preview")) {
            // Clicking the screenshot turns the popup into the 80 px preview strip, with a
            // countdown of 12 and the discard button shown.
            QTest::mouseClick(child<QLabel>("lblLastScreenshot"), Qt::LeftButton);
            QVERIFY(m_popup->Preview());
            QCOMPARE(m_popup->Mode(), int(popupWindow::ModeStrip));
            QCOMPARE(m_popup->width(), 80);
            QCOMPARE(m_popup->SecondsLeft(), 12);
            QVERIFY(child<QLabel>("lblCaption")->isHidden());
            QVERIFY(!child<QPushButton>("btnDiscard")->isHidden());
        }
        QPointer<PreviewWidget> preview = m_popup->Preview();
        if (how == "close" || how == "preview-close")
            QTest::mouseClick(child<QLabel>("lblClose"), Qt::LeftButton);
        else if (how == "discard" || how == "preview-discard")
            child<QPushButton>("btnDiscard")->click();
        else if (how == "hide")
            m_popup->hide();
        else if (how == "preview-click")
            QTest::mouseClick(preview.data(), Qt::LeftButton);

        // A discard in full mode keeps the popup up, with the DISCARDED mark in place of the
        // hidden screenshot, so the test hides it to finish.
        if (how == "discard") {
            QVERIFY(m_popup->isVisible()); // stays up, showing the mark
            QVERIFY(!child<QLabel>("lblDiscard_2")->isHidden());
            QVERIFY(child<QLabel>("lblLastScreenshot")->isHidden());
            QVERIFY(m_popup->IsDiscarded());
            m_popup->hide();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_popup->isVisible(), 5000);
        // The preview widget is deleted once the popup is gone, and the QPointer then turns null.
        QTRY_VERIFY(preview.isNull());
        QCOMPARE(closed.count(), closes);
        QCOMPARE(discarded.count(), discards);
    }

    void messageAndMemoNeverReportAClose_data()
    {
        QTest::addColumn<bool>("memo");
        QTest::newRow("message") << false;
        QTest::newRow("memo") << true;
    }
    void messageAndMemoNeverReportAClose()
    {
        QFETCH(bool, memo);
        QSignalSpy closed(m_popup.get(), &popupWindow::OnPopupWindowClose);
        if (memo)
            m_popup->ShowMemo("jdoe", "Acme", "line one\nline two", "Memo...", 1000, 15);
        else
            m_popup->ShowMessage("jdoe", "Acme", "Time tracking has been stopped", 1000, 10, false);
        QCOMPARE(m_popup->Mode(), int(popupWindow::ModeText));
        QTRY_VERIFY_WITH_TIMEOUT(!m_popup->isVisible(), 5000);
        // Text mode ends by its timer without any close signal, for plain messages and memos
        // alike.
        QCOMPARE(closed.count(), 0);
    }

    void messageTexts_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain") << false;
        QTest::newRow("rich") << true;
    }
    void messageTexts()
    {
        QFETCH(bool, rich);
        m_popup->ShowMessage(
            "KestrelWorkshop Team Room", "Screensnap", "<b>hi</b>", 5000, 10, rich);
        auto *text = child<QLabel>("lblPopupText");
        QCOMPARE(text->textFormat(), rich ? Qt::RichText : Qt::PlainText);
        QVERIFY(!text->isHidden());
        QVERIFY(child<QLabel>("lblCaption")->isHidden());
        QVERIFY(child<QLabel>("lblLastScreenshot")->isHidden());
        QVERIFY(child<QPushButton>("btnDiscard")->isHidden());
        // The caption joins the two names with " - " and is elided at the right to the label's
        // width.
        auto *caption = child<QLabel>("lblActiveWindowName");
        QCOMPARE(caption->text(),
            caption->fontMetrics().elidedText(
                "KestrelWorkshop Team Room - Screensnap", Qt::ElideRight, caption->width()));
        m_popup->hide();
        // Hiding resets the text to plain, so a later plain message cannot inherit rich
        // formatting.
        QCOMPARE(text->textFormat(), Qt::PlainText);
    }

    void shortUrlIsEscaped()
    {
        const QString text = popupWindow::ShortUrlText("https://k.example/a?x=1&y=\"><script>");
        QVERIFY(!text.contains("<script>"));
        // The URL goes into the href HTML-escaped: & becomes &amp;, the quote becomes &quot; and
        // the angle brackets become &lt; and &gt;, so the attribute cannot be closed early.
        QVERIFY(text.contains("href=\"https://k.example/a?x=1&amp;y=&quot;&gt;&lt;script&gt;\""));
        QVERIFY(text.startsWith("Short URL:\n<a href="));
        QVERIFY(text.endsWith("<br>has been placed in clipboard"));
    }

    void memoPopup()
    {
        QSignalSpy memoCall(m_popup.get(), &popupWindow::OnMemoCall);
        const QString memo = QString("a long memo on one line ").repeated(10) + "\nsecond";
        m_popup->ShowMemo("jdoe", "Acme", memo, "Memo...", 60000, 15);
        auto *label = child<QLabel>("lblMemo");
        // The memo label shows one line: the line break is gone and the text is elided with an
        // ellipsis to fit the label.
        QVERIFY(!label->text().contains('\n'));
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        // The memo button emits OnMemoCall once and lets the popup fall although about a minute
        // remains.
        child<QPushButton>("btnMemo")->click();
        QCOMPARE(memoCall.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_popup->isVisible(), 5000); // falls although time is left
    }

    void sound_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("played"); // "copy", "own" or empty
        // Mode 0 plays nothing, 1 plays a private copy of the built-in sound, and 2 plays the own
        // file as given when it exists; any other mode plays nothing. OWN is replaced below by a
        // path in a temporary folder holding the built-in sound.
        QTest::newRow("none") << 0 << QString() << QString();
        QTest::newRow("built-in") << 1 << QString() << "copy";
        QTest::newRow("own file") << 2 << "OWN"
                                  << "own";
        QTest::newRow("own file missing") << 2 << "/nonexistent/x.wav" << QString();
        QTest::newRow("unknown mode") << 7 << QString() << QString();
    }
    void sound()
    {
        QFETCH(int, mode);
        QFETCH(QString, own);
        QFETCH(QString, played);
        QTemporaryDir dir;
        if (own == "OWN") {
            own = dir.filePath("mine.wav");
            QFile::copy(":/data/sound.wav", own);
        }
        SettingsProvider::Instance()->SetValue("SOUND_MODE", mode);
        SettingsProvider::Instance()->SetValue("OWN_SOUND_PATH", own);
        showShot();
        const QString file = m_popup->LastSound();
        if (played.isEmpty()) {
            QVERIFY(file.isEmpty());
        } else if (played == "own") {
            QCOMPARE(file, own);
        } else {
            QCOMPARE(QFileInfo(file).fileName(), QString("popup_sound.wav"));
            // The built-in copy lives under the cache folder from XDG_CACHE_HOME, not in the
            // shared temp folder.
            QVERIFY(!file.startsWith(QDir::tempPath() + "/popup_sound.wav"));
            QVERIFY(file.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
            QFile copy(file), resource(":/data/sound.wav");
            QVERIFY(copy.open(QIODevice::ReadOnly) && resource.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), resource.readAll());
            // 0x0077 masks Qt's group and other permission flags, so both the folder and the copy
            // must be open to their owner only.
            const int groupAndOthers = 0x0077;
            QCOMPARE(int(QFileInfo(QFileInfo(file).path()).permissions()) & groupAndOthers, 0);
            QCOMPARE(int(QFileInfo(file).permissions()) & groupAndOthers, 0);
        }
    }

    // Read once and kept, the sound still follows a change of the settings between two shows.
    void soundFollowsSettingsBetweenShows()
    {
        QList<bool> played;
        // The mode changes between shows, and each show must follow the current value: 0, 1, 1, 0
        // gives silent, played, played, silent.
        for (int mode : { 0, 1, 1, 0 }) {
            SettingsProvider::Instance()->SetValue("SOUND_MODE", mode);
            showShot();
            played << !m_popup->LastSound().isEmpty();
            m_popup->hide();
        }
        QCOMPARE(played, QList<bool>({ false, true, true, false }));
    }

    // Given its style sheet, the popup is made ready (polished, its window created) before its
    // first show, hidden; that show elides the caption in the sheet's font, as later ones do.
    void readyBeforeTheFirstShow()
    {
        QVERIFY(!m_popup->testAttribute(Qt::WA_WState_Created));
        // Applying the sheet polishes the popup and creates its native window while it stays
        // hidden.
        ApplyStyleSheet(m_popup.get(), ":/design/mac.qss");
        QCoreApplication::processEvents();
        QVERIFY(m_popup->testAttribute(Qt::WA_WState_Polished));
        QVERIFY(m_popup->testAttribute(Qt::WA_WState_Created));
        QVERIFY(!m_popup->isVisible());
        // 80 W characters are wider than the caption label, so the name must be elided.
        const QString name(80, QLatin1Char('W'));
        QStringList captions;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!m_popup->ShowScreenshot(name, "Acme", "editor", Shot(), 2000, 10));
            captions << child<QLabel>("lblCaption")->text();
            m_popup->hide();
        }
        QVERIFY(captions[0].endsWith(QChar(0x2026)));
        // Equal captions on the first and second show mean the first show was elided with the
        // sheet's font already applied.
        QCOMPARE(captions[0], captions[1]);
    }

    // The popup's picture is made once for a size and follows the size: the narrow strip keeps
    // both rounded ends, and back at full width the popup looks as it did before. (The stacked
    // widget is hidden: its own picture would cover the popup's.)
    void pictureFollowsTheSize()
    {
        auto *stack = child<QStackedWidget>("stackedWidget");
        const auto picture = [&] {
            stack->hide();
            const QImage image = m_popup->grab().toImage();
            stack->show();
            return image;
        };
        showShot(5000);
        rise();
        const QImage whole = picture();
        QTest::mouseClick(child<QLabel>("lblLastScreenshot"), Qt::LeftButton);
        QCOMPARE(m_popup->width(), 80);
        const QImage strip = picture();
        // The strip's left 40 px match the full popup's left edge, and its right 40 px match the
        // full popup's last 40 (from x = 247 - 40 = 207), so both rounded ends survive.
        QCOMPARE(strip.copy(0, 0, 40, 143), whole.copy(0, 0, 40, 143));
        QCOMPARE(strip.copy(40, 0, 40, 143), whole.copy(247 - 40, 0, 40, 143));
        m_popup->hide();
        showShot(5000);
        rise();
        // After a new show at full width, the picture is the full one again and not left at strip
        // size.
        QCOMPARE(picture(), whole);
    }

    // The copy of the built-in sound is written only when it is missing or not the sound.
    void privateCopy_data()
    {
        QTest::addColumn<QByteArray>("before"); // "none": no copy yet
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("no copy yet") << QByteArray("none") << true;
        QTest::newRow("right copy kept") << QByteArray("same") << false;
        QTest::newRow("other bytes replaced") << QByteArray("other") << true;
        QTest::newRow("empty copy replaced") << QByteArray() << true;
    }
    void privateCopy()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, rewritten);
        QFile resource(PopupSound::BuiltInSound);
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const QByteArray sound = resource.readAll();
        const QString target = PopupSound::CopyFolder() + "/popup_sound.wav";
        QFile::remove(target);
        // A rewrite is detected as a new inode; a missing file reads as 0, so the no-copy row
        // counts as rewritten.
        const auto inode = [&target] {
            struct stat info = {};
            return stat(QFile::encodeName(target).constData(), &info) == 0 ? info.st_ino : 0;
        };
        ino_t old = 0;
        if (before != "none") {
            QVERIFY(QDir().mkpath(PopupSound::CopyFolder()));
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The other row keeps the sound's length but not its bytes, so only a content check
            // can tell that the copy is wrong.
            const QByteArray bytes = before == "same" ? sound
                : before == "other"                   ? QByteArray(sound.size(), 'x')
                                                      : before;
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            file.close();
            old = inode();
        }
        QCOMPARE(PopupSound::PrivateCopy(PopupSound::BuiltInSound), target);
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), sound);
        // No temporary .part file may be left beside the copy.
        QVERIFY(!QFile::exists(target + ".part"));
        QCOMPARE(inode() != old, rewritten);
    }

    // A player copies a sound once and plays that copy again while the source and the copy are
    // as they were; a changed source or a copy that is gone or changed is copied again.
    void copyIsReused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("copiedAgain");
        QTest::newRow("nothing changed") << "none" << false;
        QTest::newRow("source resized") << "source size" << true;
        QTest::newRow("source rewritten, same size") << "source bytes" << true;
        QTest::newRow("copy gone") << "copy gone" << true;
        QTest::newRow("copy rewritten, same size") << "copy bytes" << true;
    }
    void copyIsReused()
    {
        QFETCH(QString, change);
        QFETCH(bool, copiedAgain);
        QTemporaryDir dir;
        const QString source = dir.filePath("source.wav");
        int writes = 0;
        const auto write = [&writes](const QString &file, const QByteArray &bytes) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(out.write(bytes), qint64(bytes.size()));
            QVERIFY(out.flush());
            // Later than anything written before, whatever the file system's time grain.
            QVERIFY(out.setFileTime(QDateTime::currentDateTime().addSecs(10 * ++writes),
                QFileDevice::FileModificationTime));
        };
        // A file that cannot be opened reads as a marker that no real content matches.
        const auto read = [](const QString &file) {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("unreadable");
        };
        // A stamp is the inode plus the modification time in nanoseconds; a missing file gives (0,
        // 0), so a removed copy always differs.
        const auto stamp = [](const QString &file) {
            struct stat info = {};
            return stat(QFile::encodeName(file).constData(), &info) == 0
                ? QPair<qint64, qint64>(qint64(info.st_ino), qint64(info.st_mtim.tv_nsec)
                        + qint64(info.st_mtim.tv_sec) * 1000000000)
                : QPair<qint64, qint64>();
        };
        write(source, QByteArray(1000, 'a'));
        PopupSound sound;
        const QString copy = sound.CopyOf(source);
        // A copied source sound gets the same file name in the same folder as the built-in copy.
        QCOMPARE(copy, PopupSound::CopyFolder() + "/popup_sound.wav");
        QCOMPARE(read(copy), QByteArray(1000, 'a'));
        const auto first = stamp(copy);

        if (change == "source size")
            write(source, QByteArray(1200, 'b'));
        else if (change == "source bytes")
            write(source, QByteArray(1000, 'b'));
        else if (change == "copy gone")
            QVERIFY(QFile::remove(copy));
        else if (change == "copy bytes")
            write(copy, QByteArray(1000, 'x'));
        // The expected content is the source as it is now, after any change.
        const QByteArray expected = read(source);
        const auto before = stamp(copy);

        QCOMPARE(sound.CopyOf(source), copy);
        QCOMPARE(read(copy), expected);
        // A changed stamp means the copy was written again; when nothing changed, the copy must
        // still carry its first stamp.
        QCOMPARE(stamp(copy) != before, copiedAgain);
        if (!copiedAgain)
            QCOMPARE(stamp(copy), first);
        QVERIFY(!QFile::exists(copy + ".part"));
    }
};

KW_TEST_MAIN(TestPopupWindow)
#include "tst_popupwindow.moc"
