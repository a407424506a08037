#include "snapcontroller.h"

#include "desktopcapture.h"
#include "painttools.h"
#include "screenplacement.h"
#include "screensnapwidget.h"

#include <QGuiApplication>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

Q_DECLARE_LOGGING_CATEGORY(lcSnapEditor)

SnapController::SnapController(DesktopCapture *capture, QObject *parent)
    : QObject(parent)
    , m_capture(capture)
{ }

SnapController::~SnapController()
{
    delete m_surface.data();
}

ScreenSnapWidget *SnapController::Surface() const
{
    return m_surface;
}

void SnapController::SetTeam(int teamId, const QString &teamName)
{
    m_teamId = teamId;
    m_teamName = teamName;
}

void SnapController::SetApi(RestAPI *api)
{
    if (m_api)
        disconnect(m_api, nullptr, this, nullptr);
    m_api = api;
    if (!api)
        return;
    connect(api, &RestAPI::ApiDataError, this, &SnapController::OnApiDataError);
}

void SnapController::OnShortcut(int id)
{
    switch (id) {
    case HotkeySnapAllDesktop:
        SnapWholeDesktop();
        break;
    case HotkeySnap1Display:
    case HotkeySnap2Display:
    case HotkeySnap3Display:
        SnapDisplay(id - HotkeySnap1Display + 1);
        break;
    default:
        break;
    }
}

void SnapController::SnapWholeDesktop()
{
    if (m_surface)
        return;
    emit ActionLogLine(QStringLiteral("Launch screen snap editor"));
    QScreen *primary = QGuiApplication::primaryScreen();
    QImage image = m_capture ? m_capture->GrabDesktop() : QImage();
    const QPoint at = primary ? primary->virtualGeometry().topLeft() : QPoint();
    QScreen *first = QGuiApplication::screenAt(at);
    Open(
        std::move(image), primary ? primary->devicePixelRatio() : 1.0, first ? first : primary, at);
}

void SnapController::SnapDisplay(int number)
{
    if (m_surface)
        return;
    const int screens = m_capture ? m_capture->CountScreens() : 0;
    if (number > screens) {
        if (number < 2)
            return;
        auto *box = new QMessageBox(QMessageBox::Critical, tr("Screen Snap"),
            number == 2 ? tr("Can not capture 2 display!") : tr("Can not capture 3 display!"),
            QMessageBox::Ok);
        box->setObjectName(QStringLiteral("snapDisplayMissing"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    const QList<QScreen *> all = QGuiApplication::screens();
    QScreen *screen = number - 1 < all.size() ? all.at(number - 1) : nullptr;
    Open(m_capture->GrabScreen(number - 1), screen ? screen->devicePixelRatio() : 1.0, screen,
        screen ? screen->geometry().topLeft() : QPoint());
}

void SnapController::Open(QImage image, qreal dpr, QScreen *screen, const QPoint &at)
{
    if (image.isNull()) {
        qCWarning(lcSnapEditor) << "The desktop could not be grabbed; no snap";
        return;
    }
    // The pixmap takes the grabbed pixels over instead of copying them.
    QPixmap picture = QPixmap::fromImage(std::move(image));
    picture.setDevicePixelRatio(dpr);
    m_surface = new ScreenSnapWidget(picture, m_userName, m_teamName, m_teamId);
    connect(m_surface, &ScreenSnapWidget::screenIsReady, this, &SnapController::OnScreenIsReady);
    connect(m_surface, &ScreenSnapWidget::PreferencesRequest, this,
        &SnapController::PreferencesRequest);
    if (ScreenPlacement::HasGlobalPositions()) {
        m_surface->move(at);
        m_surface->showNormal();
    } else {
        // The compositor places windows: the surface asks for its output, full screen, and the
        // toolbox is its child, so that it is shown above it.
        m_surface->winId();
        if (screen)
            m_surface->windowHandle()->setScreen(screen);
        m_surface->showFullScreen();
        // Shown again now that its parent is on the screen: the parent is taken at show time.
        QWidget *toolbox = m_surface->Toolbox();
        toolbox->hide();
        toolbox->winId();
        toolbox->windowHandle()->setTransientParent(m_surface->windowHandle());
        toolbox->show();
    }
    emit SurfaceOpened(m_surface);
}

void SnapController::OnScreenIsReady(
    QString title, QString desc, int permission, QString password, QByteArray rawPicture)
{
    int keyboard = 0;
    int mouse = 0;
    if (m_samples) {
        for (const CAPTURE_SAMPLE &sample : *m_samples) {
            keyboard += sample.keyboardCount;
            mouse += sample.mouseCount;
        }
    }
    if (!m_api) {
        qCWarning(lcSnapEditor) << "Snap upload without a signed-in client";
        return;
    }
    m_api->UploadScreensnap(title, QStringLiteral(" "), keyboard, mouse, QHostInfo::localHostName(),
        rawPicture, m_teamId, desc, permission, password);
}

void SnapController::OnApiDataError(RestAPI::ApiState state, QVariant arg)
{
    if (state != RestAPI::ScreensnapUpload)
        return;
    emit ActionLogLine(QStringLiteral("Screensnap upload failed"));
    qCWarning(lcSnapEditor) << "Snap upload failed:" << arg.toString();
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Screen Snap"),
        tr("The screen snap could not be uploaded. Please try again."), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("snapUploadFailed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
