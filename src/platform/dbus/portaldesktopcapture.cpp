#include "portaldesktopcapture.h"

#include "portalrequest.h"

#include <QDBusMessage>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

const QString ScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");

} // namespace

PortalDesktopCapture::PortalDesktopCapture(const QDBusConnection &bus)
    : m_bus(bus)
{ }

bool PortalDesktopCapture::IsAvailable(const QDBusConnection &bus)
{
    return PortalRequest::HasInterface(bus, ScreenshotInterface);
}

std::unique_ptr<DesktopCapture> PortalDesktopCapture::CreateIfAvailable(const QDBusConnection &bus)
{
    if (!IsAvailable(bus))
        return nullptr;
    return std::make_unique<PortalDesktopCapture>(bus);
}

QImage PortalDesktopCapture::GrabDesktop()
{
    // The answer reaches this thread's event loop, so the grab works on any thread.
    QEventLoop loop;
    QImage image;
    PortalRequest request(m_bus);
    QObject::connect(
        &request, &PortalRequest::Finished, &loop, [&](uint response, const QVariantMap &results) {
            image = ReadAnswer(response, results);
            loop.quit();
        });
    QObject::connect(&request, &PortalRequest::Failed, &loop, [&](const QString &error) {
        qCWarning(lcPortal) << "screenshot failed:" << error;
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        qCWarning(lcPortal) << "screenshot failed: no answer from the portal in" << m_timeoutMs
                            << "ms";
        request.Close();
        loop.quit();
    });
    timeout.start(m_timeoutMs);
    request.Send(ScreenshotInterface, QStringLiteral("Screenshot"),
        { QString(),
            QVariantMap {
                { QStringLiteral("modal"), false }, { QStringLiteral("interactive"), false } } });
    loop.exec();
    return image;
}

QImage PortalDesktopCapture::ReadAnswer(uint response, const QVariantMap &results)
{
    if (response == PortalRequest::Cancelled) {
        qCWarning(lcPortal) << "screenshot refused: the desktop does not allow this program to "
                               "take screenshots";
        return QImage();
    }
    if (response != PortalRequest::Success) {
        qCWarning(lcPortal) << "screenshot failed: the portal answered" << response;
        return QImage();
    }
    const QUrl url(results.value(QStringLiteral("uri")).toString());
    if (!url.isLocalFile()) {
        qCWarning(lcPortal) << "screenshot failed: the portal named no local file:" << url;
        return QImage();
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // Only a plain file is read and removed, never what a link points to.
    if (info.isSymLink() || !info.isFile()) {
        qCWarning(lcPortal) << "screenshot failed: not a plain file:" << path;
        return QImage();
    }
    QImageReader reader(path);
    QImage image = reader.read();
    if (!QFile::remove(path))
        qCWarning(lcPortal) << "cannot delete the portal's screenshot file" << path;
    if (image.isNull()) {
        qCWarning(lcPortal) << "screenshot failed: cannot read" << path << reader.errorString();
        return QImage();
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

int PortalDesktopCapture::CountScreens()
{
    return QGuiApplication::screens().size();
}

QImage PortalDesktopCapture::GrabScreen(int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return QImage();
    const QImage desktop = GrabDesktop();
    if (desktop.isNull())
        return desktop;
    // The picture spans the screens' union; its pixels may be finer than logical ones.
    QRect all;
    for (const QScreen *screen : screens)
        all |= screen->geometry();
    if (all.isEmpty())
        return QImage();
    const double sx = double(desktop.width()) / all.width();
    const double sy = double(desktop.height()) / all.height();
    const QRect area = screens.at(index)->geometry().translated(-all.topLeft());
    return desktop.copy(QRect(qRound(area.x() * sx), qRound(area.y() * sy),
        qRound(area.width() * sx), qRound(area.height() * sy)));
}
