#include "kwresources.h"
#include "testmain.h"

#include <QDataStream>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

// The compiled-in resources: every path the client opens exists and loads, the 2x pictures
// match their 1x ones, the style sheet parses and names only pictures that exist.
class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictures_data();
    void pictures();
    void highDpiVariants();
    void trayIcons_data();
    void trayIcons();
    void styleSheetParses();
    void styleSheetUrlsExist();
    void sound();
};

void TestResources::initTestCase()
{
    KwInitResources();
    KwInitResources(); // a second registration is harmless
    QVERIFY(QFile::exists(":/design/mac.qss"));
}

void TestResources::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    QTest::newRow("ChatButton") << ":/design/ChatButton.png" << QSize(18, 16);
    QTest::newRow("WorkDiary") << ":/design/WorkDiary.png" << QSize(18, 16);
    QTest::newRow("contextMenuIcon") << ":/design/contextMenuIcon.png" << QSize(14, 14);
    QTest::newRow("groupExpand") << ":/design/groupExpand.png" << QSize(30, 30);
    QTest::newRow("groupNotExpand") << ":/design/groupNotExpand.png" << QSize(30, 30);
    QTest::newRow("logo") << ":/design/kestrelworkshop_logo.png" << QSize(234, 44);
    QTest::newRow("loginWindowLogo") << ":/design/loginWindowLogo.png" << QSize(316, 80);
    QTest::newRow("popupBack") << ":/design/popupBack.png" << QSize(247, 143);
    QTest::newRow("popupBall") << ":/design/popupBall.png" << QSize(40, 40);
    QTest::newRow("popupClose") << ":/design/popupClose.png" << QSize(14, 14);
    QTest::newRow("statusOnline") << ":/design/statusOnline.png" << QSize(10, 10);
    QTest::newRow("statusBusy") << ":/design/statusBusy.png" << QSize(10, 10);
    QTest::newRow("statusOffline") << ":/design/statusOffline.png" << QSize(10, 10);
    QTest::newRow("defaultAvatar") << ":/design/defaultAvatar.png" << QSize(64, 64);
    QTest::newRow("comboArrow") << ":/design/comboArrow.png" << QSize(12, 12);
    QTest::newRow("menuCheck") << ":/design/menuCheck.png" << QSize(12, 12);
    QTest::newRow("window icon") << ":/title/icon.png" << QSize(256, 256);
}

void TestResources::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QPixmap pixmap(path);
    QVERIFY2(!pixmap.isNull(), qPrintable(path));
    QCOMPARE(pixmap.size() / pixmap.devicePixelRatio(), size);
    QVERIFY(pixmap.hasAlphaChannel());
}

void TestResources::highDpiVariants()
{
    // Every 1x picture has a 2x one of exactly twice its size, except the popup's shape mask.
    int checked = 0;
    QDirIterator it(":/design", { "*.png" });
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("@2x") || path.endsWith("/popupBack.png"))
            continue;
        QString hiPath = path;
        hiPath.replace(".png", "@2x.png");
        QVERIFY2(QFile::exists(hiPath), qPrintable(hiPath));
        const QSize lo = QImageReader(path).size();
        const QSize hi = QImageReader(hiPath).size();
        QCOMPARE(hi, lo * 2);
        ++checked;
    }
    QVERIFY(checked > 10);
    QVERIFY(!QFile::exists(":/design/popupBack@2x.png"));
}

void TestResources::trayIcons_data()
{
    QTest::addColumn<QString>("path");
    for (const char *name : { ":/tray/normal.ico", ":/tray/busy.ico", ":/tray/trackTimeNormal.ico",
             ":/tray/trackTimeBusy.ico", ":/tray/idle.ico", ":/tray/trackTimeIdle.ico",
             ":/title/icon.ico" })
        QTest::newRow(name) << QString(name);
}

void TestResources::trayIcons()
{
    QFETCH(QString, path);
    const QIcon icon(path);
    QVERIFY2(!icon.isNull(), qPrintable(path));
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : { 16, 24, 32, 48 })
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    const QImage small = icon.pixmap(16, 16).toImage();
    QCOMPARE(small.size(), QSize(16, 16));
    // the tile is opaque in the middle and transparent in the corner
    QCOMPARE(qAlpha(small.pixel(8, 8)), 255);
    QCOMPARE(qAlpha(small.pixel(0, 0)), 0);
}

namespace {
QStringList g_styleWarnings;
QtMessageHandler g_previousHandler = nullptr;

void CollectStyleWarnings(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (msg.contains("stylesheet", Qt::CaseInsensitive)
        || msg.contains("style sheet", Qt::CaseInsensitive))
        g_styleWarnings << msg;
    g_previousHandler(type, context, msg);
}
} // namespace

void TestResources::styleSheetParses()
{
    QFile file(":/design/mac.qss");
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString sheet = QString::fromUtf8(file.readAll());
    QVERIFY(sheet.contains("#btnTimeControl"));

    g_styleWarnings.clear();
    g_previousHandler = qInstallMessageHandler(CollectStyleWarnings);
    QWidget window;
    window.setStyleSheet(sheet);
    auto *button = new QPushButton("LOG TIME ON", &window);
    button->setObjectName("btnTimeControl");
    window.ensurePolished();
    button->ensurePolished();
    qInstallMessageHandler(g_previousHandler);
    QVERIFY2(g_styleWarnings.isEmpty(), qPrintable(g_styleWarnings.join('\n')));
    // the accent applies to the tracking switch
    QCOMPARE(button->palette().color(QPalette::ButtonText), QColor("#FFFFFF"));
}

void TestResources::styleSheetUrlsExist()
{
    QFile file(":/design/mac.qss");
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString sheet = QString::fromUtf8(file.readAll());
    QRegularExpression url(R"(url\(([^)]*)\))");
    int count = 0;
    auto it = url.globalMatch(sheet);
    while (it.hasNext()) {
        const QString path = it.next().captured(1).trimmed();
        QVERIFY2(path.startsWith(":/"), qPrintable(path));
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
        ++count;
    }
    QVERIFY(count >= 5);
}

void TestResources::sound()
{
    QFile file(":/data/sound.wav");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    QVERIFY(wav.size() > 44);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));

    QDataStream in(wav.mid(20, 16));
    in.setByteOrder(QDataStream::LittleEndian);
    quint16 format, channels, blockAlign, bits;
    quint32 rate, byteRate;
    in >> format >> channels >> rate >> byteRate >> blockAlign >> bits;
    QCOMPARE(format, quint16(1)); // PCM
    QCOMPARE(channels, quint16(1));
    QCOMPARE(rate, quint32(44100));
    QCOMPARE(bits, quint16(16));

    const int dataAt = wav.indexOf("data");
    QVERIFY(dataAt > 0);
    QDataStream len(wav.mid(dataAt + 4, 4));
    len.setByteOrder(QDataStream::LittleEndian);
    quint32 dataBytes;
    len >> dataBytes;
    QCOMPARE(int(dataAt + 8 + dataBytes), wav.size());
    const double seconds = dataBytes / 2.0 / 44100.0;
    QVERIFY2(seconds > 0.2 && seconds < 1.0, qPrintable(QString::number(seconds)));
}

KW_TEST_MAIN(TestResources)
#include "tst_resources.moc"
