// Starts the reference service and measures what the client asks of it most:
// full roster loads (teams, then the members of each team) and diary uploads.
// Also the service's resident memory before and after the uploads.
// Usage: bench_service [roster loads, default 500] [uploads, default 20]
// (run from the build folder, or with KW_BUILD_DIR set to it); exits 1 when a goal is missed.

#include "benchgoals.h"
#include "referenceservice.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>

namespace {

QByteArray waitFor(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        qFatal("request failed: %s", qPrintable(reply->errorString()));
    reply->deleteLater();
    return body;
}

QList<int> roomIds(const QByteArray &xml)
{
    QList<int> ids;
    int from = 0;
    while ((from = xml.indexOf("<Room_ID>", from)) >= 0) {
        from += 9;
        ids << xml.mid(from, xml.indexOf('<', from) - from).toInt();
    }
    return ids;
}

// VmRSS or VmHWM of a process, in MB.
double memoryMb(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KW_BUILD_DIR"))
        qputenv("KW_BUILD_DIR", QDir::currentPath().toLocal8Bit());
    const int loads = argc > 1 ? atoi(argv[1]) : 500;
    const int uploads = argc > 2 ? atoi(argv[2]) : 20;
    QTextStream out(stdout);

    kwtest::ReferenceService service;
    if (!service.start())
        qFatal("the reference service did not start (build it, run from the build folder)");

    QNetworkAccessManager manager;
    const QString api = service.apiUrl();
    const QSslConfiguration tls = service.sslConfiguration(); // read the CA file once
    auto request = [&](const QString &path) {
        QNetworkRequest r(QUrl(api + path));
        r.setSslConfiguration(tls);
        return r;
    };
    QNetworkRequest login = request("/kwd/:var");
    login.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const QByteArray digest = QCryptographicHash::hash(
        kwtest::ReferenceService::DemoPasswordText, QCryptographicHash::Md5)
                                  .toHex();
    const QByteArray answer = waitFor(manager.post(
        login, QByteArray("login=") + kwtest::ReferenceService::DemoLogin + "&password=" + digest));
    const int k = answer.indexOf("<Hash_Key>") + 10;
    const QString key = QString::fromLatin1(answer.mid(k, answer.indexOf('<', k) - k));

    // roster loads as the client does them: teams, then each team's members in turn
    QElapsedTimer timer;
    timer.start();
    int requests = 0;
    for (int i = 0; i < loads; ++i) {
        const QList<int> teams
            = roomIds(waitFor(manager.get(request("/kwd/rooms/:var?Hash_Key=" + key))));
        ++requests;
        if (teams.size() != 3)
            qFatal("expected 3 teams");
        for (int team : teams) {
            waitFor(
                manager.get(request(QStringLiteral("/kwd/room_members/:var?Hash_Key=%1&Room_ID=%2")
                                        .arg(key)
                                        .arg(team))));
            ++requests;
        }
    }
    const qint64 rosterMs = timer.elapsed();
    out << "roster loads: " << loads << " (" << requests << " requests) in " << rosterMs << " ms, "
        << QString::number(double(rosterMs) / loads, 'f', 2) << " ms per load"
        << (loads == 500 ? "  (goal < 2000 ms)" : "") << Qt::endl;
    BenchGoals goals;
    if (loads == 500)
        goals.AtMost("500 roster loads", double(rosterMs), 1999, "ms");

    // 3 MB diary uploads (random bytes behind a PNG signature: incompressible, like a photo)
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray noise(3 * 1024 * 1024 - png.size(), Qt::Uninitialized);
    QRandomGenerator gen(42);
    gen.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    png += noise;
    QByteArray body;
    auto part = [&body](const QByteArray &name, const QByteArray &value) {
        body += "--7db288ed04bc\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n"
            + value + "\r\n";
    };
    part("Hash_Key", key.toLatin1());
    part("Diary_ActiveWindow", "bench");
    part("Diary_KeyStrokes", "10");
    part("Diary_MachineDetails", "bench");
    part("Diary_MouseClicks", "5");
    part("Diary_Title", "bench");
    part("Diary_TeamRoomID", "10");
    part("Diary_Timer", "00:10:00");
    body += "--7db288ed04bc\r\nContent-Disposition: image/x-png; name=\"Diary_Image\"; "
            "filename=\"screenshot.png\"\r\n\r\n"
        + png + "\r\n--7db288ed04bc--\r\n";
    const qint64 servicePid = service.process().processId();
    const double rssBefore = memoryMb(servicePid, "VmRSS");
    QList<qint64> times;
    for (int i = 0; i < uploads; ++i) {
        QNetworkRequest r = request("/kwd/diaries/:var");
        r.setHeader(
            QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=7db288ed04bc");
        timer.restart();
        const QByteArray result = waitFor(manager.post(r, body));
        times << timer.elapsed();
        if (!result.contains("<Success>1</Success>"))
            qFatal("upload refused: %s", result.constData());
    }
    std::sort(times.begin(), times.end());
    if (!times.isEmpty())
        out << "diary uploads of " << body.size() << " bytes: " << uploads << " runs, median "
            << times.at(times.size() / 2) << " ms, max " << times.last()
            << " ms (round trip over TLS, journal and storage included)"
            << "  (goal < 100 ms)" << Qt::endl;
    if (!times.isEmpty())
        goals.AtMost("median diary upload", double(times.at(times.size() / 2)), 99, "ms");

    // the uploads are stored, not kept: the service ends about where it started
    const double rssAfter = memoryMb(servicePid, "VmRSS");
    out << "service resident memory: " << QString::number(rssBefore, 'f', 1) << " MB before the "
        << uploads << " uploads, " << QString::number(rssAfter, 'f', 1) << " MB after, peak "
        << QString::number(memoryMb(servicePid, "VmHWM"), 'f', 1) << " MB (goal: grows < 20 MB)"
        << Qt::endl;
    goals.AtMost("service memory growth over the uploads", rssAfter - rssBefore, 20, "MB");
    return goals.ExitCode();
}
