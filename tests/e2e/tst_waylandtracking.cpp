#include "headlesssway.h"
#include "kwresources.h"
#include "referenceservice.h"
#include "rosterwindow.h"
#include "settingsprovider.h"
#include "ui_authdialog.h"
#include "ui_memo.h"
#include "ui_rosterwindow.h"

#include <QDir>
#include <QSignalSpy>

namespace {

const QColor Marker(40, 180, 90);

// One part of a multipart upload body, by name.
QByteArray Part(const QByteArray &body, const QByteArray &name)
{
    const int nameAt = body.indexOf("name=\"" + name + "\"");
    const int start = body.indexOf("\r\n\r\n", nameAt);
    if (nameAt < 0 || start < 0)
        return QByteArray();
    const int end = body.indexOf("\r\n--7db288ed04bc", start);
    return body.mid(start + 4, end - start - 4);
}

} // namespace

// Tracking on a Wayland desktop (a headless sway): the diary's picture is the compositor's.
class TestWaylandTracking : public QObject
{
    Q_OBJECT

    kwtest::ReferenceService m_service;

private slots:
    void initTestCase()
    {
        KW_REQUIRE_SWAY();
        KwInitResources();
        QVERIFY(m_service.start());
        SettingsProvider::Instance()->GetSettings();
        m_service.configureClient();
        SettingsProvider::Instance()->SetValue("CONFIRM_AT_EXIT", false);
    }

    void trackingUploadsTheCompositorsPicture()
    {
        KW_REQUIRE_SWAY();
        // A window of the test's own beside the client's, on the one output.
        QWidget marker;
        marker.setWindowTitle("Marker window");
        marker.setAutoFillBackground(true);
        QPalette palette = marker.palette();
        palette.setColor(QPalette::Window, Marker);
        marker.setPalette(palette);
        marker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marker));

        RosterWindow window;
        window.ShowSignIn();
        AuthDialog &auth = window.Misc().SignInDialog();
        QTRY_VERIFY(auth.isVisible());
        QSignalSpy signedIn(&auth, &AuthDialog::OnAuthComplete);
        auth.findChild<QLineEdit *>("txtLoginName")->setText("dana");
        auth.findChild<QLineEdit *>("txtLoginPassword")->setText("dana-pass");
        QTest::keyClick(auth.findChild<QLineEdit *>("txtLoginPassword"), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.Form()->btnTimeControl->isEnabled(), 15000);
        // The button comes with the teams; the team to track comes with their members.
        QTRY_VERIFY_WITH_TIMEOUT(window.Form()->cmbCurrentCompany->count() > 0, 15000);
        m_service.clearJournal();

        QTest::mouseClick(window.Form()->btnTimeControl, Qt::LeftButton);
        QVERIFY(window.IsTracking());
        Memo &memo = window.Misc().MemoDialog();
        QTRY_VERIFY(memo.isVisible());
        memo.findChild<QPlainTextEdit *>("txtMemo")->setPlainText("On Wayland");
        QTest::mouseClick(memo.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        QTRY_VERIFY(memo.isHidden());

        QSignalSpy saved(&window, &RosterWindow::ScreenshotSaved);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 40000);
        QCOMPARE(saved.at(0).at(0).toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(m_service.journal("/kwd/diaries/:var").size(), 1, 10000);
        const QByteArray body = QByteArray::fromBase64(
            m_service.journal("/kwd/diaries/:var").first()["bodyBase64"].toString().toLatin1());
        QCOMPARE(Part(body, "Diary_Title"), QByteArray("On Wayland"));
        const QImage picture = QImage::fromData(Part(body, "Diary_Image"));
        QVERIFY(!picture.isNull());
        const QString folder = qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots";
        QDir().mkpath(folder);
        picture.save(folder + "/wayland-diary-picture.png");
        QCOMPARE(picture.size(), QSize(1024, 768));
        // The marker window covers a good part of the output in the picture.
        int marked = 0;
        for (int y = 0; y < picture.height(); y += 8) {
            for (int x = 0; x < picture.width(); x += 8)
                marked += QColor(picture.pixel(x, y)) == Marker;
        }
        QVERIFY2(marked > 1000, qPrintable(QString::number(marked)));
        window.StopTrackingTime();
    }
};

KW_TEST_MAIN_HEADLESS_SWAY(
    TestWaylandTracking, 1, "output HEADLESS-1 resolution 1024x768 position 0 0\n")
#include "tst_waylandtracking.moc"
