#include "testmain.h"

#include <QDir>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

// What the Debian packages carry: the desktop entry, icons and metadata, the packages
// themselves (contents, dependencies, lintian) and, as root, installing and removing them.
class TestPackaging : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    QString m_clientDeb;
    QString m_serviceDeb;

    static QString Source(const QString &path)
    {
        return qEnvironmentVariable("KW_SOURCE_DIR") + "/" + path;
    }

    // Runs a program; its exit code, or -1 when it did not start or end in time.
    static int Run(const QString &program, const QStringList &args, QString *output = nullptr,
        int timeoutMs = 120000, const QProcessEnvironment &env = QProcessEnvironment())
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (!env.isEmpty())
            process.setProcessEnvironment(env);
        process.start(program, args);
        if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        if (output)
            *output = QString::fromUtf8(process.readAll());
        return process.exitCode();
    }

    static bool Have(const QString &program)
    {
        return !QStandardPaths::findExecutable(program).isEmpty();
    }

    // "Key=Value" lines of the [Desktop Entry] group.
    static QMap<QString, QString> DesktopEntry()
    {
        QMap<QString, QString> keys;
        QFile file(Source("packaging/com.kestrelworkshop.Client.desktop"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return keys;
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0 && !line.startsWith('#'))
                keys.insert(line.left(eq), line.mid(eq + 1));
        }
        return keys;
    }

    // The tags of the lintian output lines of one kind ("E", "W").
    static QStringList LintianLines(const QString &output, const QString &kind)
    {
        QStringList lines;
        for (const QString &line : output.split('\n'))
            if (line.startsWith(kind + ": "))
                lines << line;
        return lines;
    }

private slots:
    void initTestCase() { QVERIFY(m_out.isValid()); }

    void desktopEntry()
    {
        if (!Have("desktop-file-validate"))
            QSKIP("desktop-file-validate is missing (desktop-file-utils)");
        QString output;
        QCOMPARE(Run("desktop-file-validate",
                     { Source("packaging/com.kestrelworkshop.Client.desktop") }, &output),
            0);
        if (!output.isEmpty())
            qInfo().noquote() << output;

        const QMap<QString, QString> entry = DesktopEntry();
        QCOMPARE(entry.value("Exec"), QString("kestrelworkshop-client"));
        // the window manager matches windows to the entry through the X11 class: the
        // application name
        QCOMPARE(entry.value("StartupWMClass"), QCoreApplication::applicationName());
        QCOMPARE(entry.value("Icon"), QString("com.kestrelworkshop.Client"));
        QVERIFY(entry.value("Categories").split(';').contains("Office"));
    }

    void icons_data()
    {
        QTest::addColumn<int>("size");
        for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 })
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void icons()
    {
        QFETCH(int, size);
        const QString name = DesktopEntry().value("Icon");
        const QImage png(
            Source(QString("packaging/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name)));
        QCOMPARE(png.size(), QSize(size, size));
        QVERIFY(png.hasAlphaChannel());
        QVERIFY(QFile::exists(Source("packaging/icons/hicolor/scalable/apps/" + name + ".svg")));
    }

    void metainfo()
    {
        if (!Have("appstreamcli"))
            QSKIP("appstreamcli is missing (appstream)");
        const QString path = Source("packaging/com.kestrelworkshop.Client.metainfo.xml");
        QString output;
        QCOMPARE(Run("appstreamcli", { "validate", "--no-net", path }, &output), 0);
        qInfo().noquote() << output.trimmed();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        QVERIFY(xml.contains(
            "<launchable type=\"desktop-id\">com.kestrelworkshop.Client.desktop</launchable>"));
        QVERIFY(
            xml.contains("<release version=\"" + QCoreApplication::applicationVersion() + "\""));
        QVERIFY(xml.contains("<binary>kestrelworkshop-client</binary>"));
    }

    // Builds both packages from the build tree, as scripts/package.sh does.
    void debianPackages()
    {
        if (!Have("cpack") || !Have("dpkg-deb") || !Have("dpkg-shlibdeps"))
            QSKIP("cpack, dpkg-deb or dpkg-shlibdeps is missing");
        QString output;
        const int built = Run("cpack",
            { "--config", qEnvironmentVariable("KW_BUILD_DIR") + "/CPackConfig.cmake", "-B",
                m_out.path() },
            &output, 240000);
        QVERIFY2(built == 0, qPrintable(output));
        QString arch;
        QCOMPARE(Run("dpkg", { "--print-architecture" }, &arch), 0);
        arch = arch.trimmed();
        m_clientDeb = m_out.filePath("kestrelworkshop-client_1.0_" + arch + ".deb");
        m_serviceDeb = m_out.filePath("kestrelworkshop-service_1.0_" + arch + ".deb");
        QVERIFY2(QFile::exists(m_clientDeb), qPrintable(output));
        QVERIFY2(QFile::exists(m_serviceDeb), qPrintable(output));

        QString contents;
        QCOMPARE(Run("dpkg-deb", { "--contents", m_clientDeb }, &contents), 0);
        for (const char *library : { "libkestrelhook", "libkestrelsound" }) {
            const QRegularExpression privateLibrary(
                QString("\\./usr/lib/\\S*kestrelworkshop/%1\\.so\\n").arg(library));
            QVERIFY2(privateLibrary.match(contents).hasMatch(), qPrintable(contents));
        }
        for (const char *file : { "./usr/bin/kestrelworkshop-client\n",
                 "/applications/com.kestrelworkshop.Client.desktop\n",
                 "/metainfo/com.kestrelworkshop.Client.metainfo.xml\n",
                 "/icons/hicolor/48x48/apps/com.kestrelworkshop.Client.png\n",
                 "/icons/hicolor/scalable/apps/com.kestrelworkshop.Client.svg\n",
                 "/man1/kestrelworkshop-client.1.gz\n", "/doc/kestrelworkshop-client/copyright\n" })
            QVERIFY2(contents.contains(file), file);
        for (const char *stray : { "service", "test", "bench", ".a\n", "/include/" })
            QVERIFY2(!contents.contains(stray), stray);

        QCOMPARE(Run("dpkg-deb", { "--contents", m_serviceDeb }, &contents), 0);
        for (const char *file : { "./usr/bin/kestrelworkshop-service\n",
                 "/systemd/system/kestrelworkshop-service.service\n",
                 "/man1/kestrelworkshop-service.1.gz\n" })
            QVERIFY2(contents.contains(file), file);
        QVERIFY(!contents.contains("kestrelworkshop-client"));

        // dependencies come from the libraries the programs link
        QString depends;
        QCOMPARE(Run("dpkg-deb", { "--field", m_clientDeb, "Depends" }, &depends), 0);
        for (const char *package : { "libqt5widgets5", "libx11-6", "libssl3", "qtwayland5" })
            QVERIFY2(depends.contains(package), qPrintable(depends));
        QCOMPARE(Run("dpkg-deb", { "--field", m_serviceDeb, "Depends" }, &depends), 0);
        QVERIFY2(depends.contains("libqt5network5"), qPrintable(depends));

        if (!Have("lintian"))
            QSKIP("lintian is missing");
        QString lint;
        Run("lintian", { "--tag-display-limit 0", m_clientDeb, m_serviceDeb }, &lint, 240000);
        const QStringList warnings = LintianLines(lint, "W");
        if (!warnings.isEmpty())
            qInfo().noquote() << "lintian warnings:\n" + warnings.join('\n');
        QVERIFY2(LintianLines(lint, "E").isEmpty(), qPrintable(lint));
    }

    // Installs the client package into this machine, checks it, and removes it again.
    void installAsRoot()
    {
        if (geteuid() != 0)
            QSKIP("installing a package needs root");
        if (m_clientDeb.isEmpty() || !QFile::exists(m_clientDeb))
            QSKIP("no package was built");
        // one installing test at a time on this machine
        QLockFile lock(QDir::tempPath() + "/kestrelworkshop-package-test.lock");
        QVERIFY(lock.tryLock(300000));
        QString status;
        Run("dpkg-query", { "-W", "-f=${Status}", "kestrelworkshop-client" }, &status);
        if (status.contains("installed") && !status.contains("not-installed"))
            QSKIP("kestrelworkshop-client is installed on this machine already; left alone");

        struct Removal
        {
            ~Removal()
            {
                QString out;
                for (int attempt = 0; attempt < 30; ++attempt) {
                    if (Run("dpkg", { "--purge", "kestrelworkshop-client" }, &out) == 0
                        || !out.contains("lock"))
                        break;
                    QThread::sleep(2);
                }
            }
        } removal;

        QString output;
        int installed = -1;
        for (int attempt = 0; attempt < 30; ++attempt) {
            installed = Run("dpkg", { "-i", m_clientDeb }, &output);
            if (installed == 0 || !output.contains("lock"))
                break;
            QThread::sleep(2); // another package manager runs
        }
        QVERIFY2(installed == 0, qPrintable(output));

        QString files;
        QCOMPARE(Run("dpkg", { "-L", "kestrelworkshop-client" }, &files), 0);
        QString hookPath;
        for (const QString &line : files.split('\n'))
            if (line.endsWith("/libkestrelhook.so"))
                hookPath = line;
        QVERIFY2(!hookPath.isEmpty(), qPrintable(files));
        // the sound module beside the hook, where the program looks for it
        QVERIFY(QFileInfo(QFileInfo(hookPath).path() + "/libkestrelsound.so").isFile());
        for (const QString &path : { QString("/usr/bin/kestrelworkshop-client"), hookPath,
                 QString("/usr/share/applications/com.kestrelworkshop.Client.desktop"),
                 QString("/usr/share/metainfo/com.kestrelworkshop.Client.metainfo.xml"),
                 QString("/usr/share/icons/hicolor/256x256/apps/com.kestrelworkshop.Client.png"),
                 QString("/usr/share/icons/hicolor/scalable/apps/com.kestrelworkshop.Client.svg") })
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));

        // the hook is found through the program's own search path, not the system's
        QString ldd;
        QCOMPARE(Run("ldd", { "/usr/bin/kestrelworkshop-client" }, &ldd), 0);
        static const QRegularExpression found("libkestrelhook\\.so => (\\S+)");
        const QRegularExpressionMatch match = found.match(ldd);
        QVERIFY2(match.hasMatch(), qPrintable(ldd));
        QCOMPARE(QFileInfo(match.captured(1)).canonicalFilePath(), hookPath);
        QString cache;
        Run("ldconfig", { "-p" }, &cache);
        QVERIFY(!cache.contains("libkestrelhook"));

        // --version answers without a display
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        QString version;
        QCOMPARE(Run("/usr/bin/kestrelworkshop-client", { "--version" }, &version, 30000, env), 0);
        QCOMPARE(version, QString("kestrelworkshop-client 1.0\n"));
    }
};

KW_TEST_MAIN(TestPackaging)
#include "tst_packaging.moc"
