// The popup sound's module: loaded with the first player, not before; a module that cannot be
// loaded gives one warning and no player, and the popup then plays nothing.
#include "kwresources.h"
#include "popupsound.h"
#include "soundmodule.h"
#include "soundplayer.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

int g_moduleWarnings = 0;
QtMessageHandler g_previous = nullptr;

void CountModuleWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.contains("sound module"))
        ++g_moduleWarnings;
    g_previous(type, context, text);
}

bool AudioLibrariesMapped()
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5Multimedia");
}

} // namespace

class TestSoundModule : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        KwInitResources();
        g_previous = qInstallMessageHandler(CountModuleWarnings);
    }
    void cleanupTestCase() { qInstallMessageHandler(g_previous); }
    void init() { g_moduleWarnings = 0; }

    void audioLibrariesComeWithTheFirstPlayer()
    {
        QVERIFY(!AudioLibrariesMapped());
        SoundModule module;
        QVERIFY(!AudioLibrariesMapped());
        QVERIFY(QFile::exists(SoundModule::DefaultPath()));
        const std::unique_ptr<SoundPlayer> first = module.CreatePlayer();
        QVERIFY(first);
        QVERIFY(AudioLibrariesMapped());
        const std::unique_ptr<SoundPlayer> second = module.CreatePlayer();
        QVERIFY(second && second != first);
        QCOMPARE(g_moduleWarnings, 0);
    }

    void unloadableModule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << m_dir.filePath("none/libkestrelsound.so");
        const QString text = m_dir.filePath("text.so");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a library") > 0);
        QTest::newRow("not a library") << text;
        // a shared library, but no module
        QTest::newRow("no module") << QString(KW_HOOK_LIBRARY);
    }

    void unloadableModule()
    {
        QFETCH(QString, path);
        SoundModule module(path);
        QVERIFY(!module.CreatePlayer());
        QVERIFY(!module.CreatePlayer());
        QCOMPARE(g_moduleWarnings, 1);
    }

    // With a sound server but no module the popup hands its file on and plays nothing.
    void popupWithoutModule()
    {
        qputenv("PULSE_SERVER", "unix:/nonexistent");
        PopupSound sound(nullptr, m_dir.filePath("none/libkestrelsound.so"));
        const QString file = sound.Play(PopupSound::BuiltInSound);
        QVERIFY(file.endsWith("/popup_sound.wav"));
        QCOMPARE(sound.Play(file), file);
        QCOMPARE(g_moduleWarnings, 1);
        qunsetenv("PULSE_SERVER");
    }
};

KW_TEST_MAIN(TestSoundModule)
#include "tst_soundmodule.moc"
