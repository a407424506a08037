#include "authdialog.h"
#include "imageplugins.h"
#include "kwresources.h"
#include "pngbandwriter.h"
#include "popupwindow.h"
#include "previewwidget.h"
#include "rosterappearance.h"
#include "settingsprovider.h"
#include "stylesheet.h"
#include "testmain.h"
#include "trayicon.h"

#include <QSet>

namespace {

QImage Filled(const QSize &size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// PNG bytes made without the toolkit's writer, which maps every plugin.
QByteArray Png(const QImage &image)
{
    PngBandWriter writer(image.size(), 1);
    return writer.AddRows(image) ? writer.Finish() : QByteArray();
}

} // namespace

// The pictures a session draws (window icon, roster pictures, tray icons, style sheets of the
// sign-in window and the popup, the capture preview) map no image-format plugin but the ICO
// reader that the tray icons need.
class TestImagePlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KwInitResources(); }

    void sessionPicturesMapOnlyTheIcoReader()
    {
        QVERIFY(kwtest::MappedImagePlugins().isEmpty());

        QApplication::setWindowIcon(QIcon(QStringLiteral(":/title/icon.png")));
        QVERIFY(!QApplication::windowIcon().availableSizes().isEmpty());
        const RosterAppearance look
            = RosterAppearance::FromSettings(SettingsProvider::Instance()->GetSettings());
        QVERIFY(!look.group.expandedPicture.isNull());
        QVERIFY(!look.member.chatPicture.isNull());
        for (const char *name :
            { "normal", "busy", "idle", "trackTimeNormal", "trackTimeBusy", "trackTimeIdle" }) {
            for (qreal ratio : { 1.0, 2.0 }) { // at 2 the large picture, a PNG in the .ico
                const QIcon icon = TrayIcon::StatusIcon(QString(":/tray/%1.ico").arg(name), ratio);
                QVERIFY2(!icon.isNull(), name);
            }
        }

        AuthDialog signIn;
        signIn.show();
        QVERIFY(!signIn.grab().isNull());

        popupWindow popup;
        ApplyStyleSheet(&popup, QStringLiteral(":/design/mac.qss"));
        const QImage shot = Filled(QSize(320, 200), qRgb(40, 120, 200));
        popup.ShowScreenshot(
            "jdoe", "Acme", "editor - main.cpp", QPixmap::fromImage(shot), 2000, 10, Png(shot));
        QVERIFY(!popup.grab().isNull());

        const QImage full = Filled(QSize(64, 48), qRgb(200, 30, 30));
        PreviewWidget preview(QPixmap::fromImage(shot));
        preview.resize(400, 300);
        preview.ShowPng(Png(full));
        // above the caption, inside the frame
        QTRY_COMPARE(preview.grab().toImage().pixel(200, 20), qRgb(200, 30, 30));

        QSet<QString> mapped = kwtest::MappedImagePlugins();
        mapped.remove(QStringLiteral("libqico.so"));
        QCOMPARE(mapped, QSet<QString>());
    }
};

KW_TEST_MAIN(TestImagePlugins)
#include "tst_imageplugins.moc"
