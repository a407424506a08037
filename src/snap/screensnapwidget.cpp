#include "screensnapwidget.h"

#include "painttools.h"
#include "screensnapeditor.h"
#include "screensnapsavedialog.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// The 250 ms poll that greys the undo entries while nothing is drawn.
constexpr int UndoPollMs = 250;
// Bytes of the window's buffer painted at a time while the picture is filled in after the map.
constexpr int BandBytes = 512 * 1024;

} // namespace

ScreenSnapWidget::ScreenSnapWidget(const QPixmap &picture, const QString &userName,
    const QString &teamName, int teamId, QWidget *parent)
    : QWidget(parent)
    , m_userName(userName)
    , m_teamName(teamName)
    , m_teamId(teamId)
{
    m_toolbox = std::make_unique<PaintTools>();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Screen snap"));
    // The drawing area covers the whole surface: no first clear of the window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    const QSize logical = (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
    resize(logical);
    m_editor = new ScreensnapEditor(picture, this);
    m_editor->setGeometry(0, 0, logical.width(), logical.height());
    m_editor->SetPen(QColor(Qt::red), 1);
    m_editor->SetTool(ScreensnapEditor::ToolPen);
    connect(m_toolbox.get(), &PaintTools::ToolAction, this, &ScreenSnapWidget::ToolAction);
    connect(m_toolbox.get(), &PaintTools::OnExit, this, &QWidget::close);
    connect(m_editor, &ScreensnapEditor::ContextMenuRequest, this,
        &ScreenSnapWidget::ContextMenuRequest);
    connect(m_editor, &ScreensnapEditor::ScreenCrop, this, &ScreenSnapWidget::ScreenCrop);
    // Keys reach the editor or, while it has the focus, the toolbox.
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    m_toolbox->installEventFilter(this);
    m_editor->setFocus();
    m_fill.setInterval(0);
    connect(&m_fill, &QTimer::timeout, this, &ScreenSnapWidget::PaintNextBand);
}

ScreenSnapWidget::~ScreenSnapWidget() = default;

void ScreenSnapWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        ShowOverDesktop();
    }
    // The toolbox sits at the top right of the surface, clear of its edge.
    m_toolbox->move(geometry().topRight() - QPoint(m_toolbox->width() + 40, -40));
    m_toolbox->show();
    m_toolbox->activateWindow();
    m_toolbox->setFocus();
    QTimer::singleShot(UndoPollMs, this, &ScreenSnapWidget::UndoChangeRequest);
}

void ScreenSnapWidget::ShowOverDesktop()
{
    // The screen still shows the desktop just grabbed, and a new window without background
    // keeps it when mapped: the surface is not painted before it is shown. Painting all of it
    // first would write the whole window buffer, fresh shared memory (33 MB at 4K), before the
    // first input is handled. Instead it is filled in band by band while idle, and anything
    // drawn or exposed meanwhile is painted as usual.
    // Only an X11 window without background keeps the screen's pixels when mapped.
    QWindow *window = windowHandle();
    QBackingStore *store = backingStore();
    if (!window || !store || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // A buffer of the window's size already: the first paint is not taken as a resize that
    // repaints everything.
    store->resize(size());
    m_unpainted = rect();
    m_waitingForMap = true;
    setUpdatesEnabled(false);
    window->installEventFilter(this);
}

void ScreenSnapWidget::EndFirstExpose()
{
    // Updates back on as setUpdatesEnabled(true) would turn them, without its full update.
    setAttribute(Qt::WA_ForceUpdatesDisabled, false);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    for (QWidget *child : findChildren<QWidget *>()) {
        if (!child->isWindow() && !child->testAttribute(Qt::WA_ForceUpdatesDisabled))
            child->setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    // The view's first paint also ends the full update it waits for since it was shown: until
    // then it would hold back the updates of what is drawn.
    PaintNextBand();
    m_fill.start();
}

void ScreenSnapWidget::PaintNextBand()
{
    if (!isVisible())
        m_unpainted = QRegion(); // painted whole when shown again
    if (m_unpainted.isEmpty()) {
        m_fill.stop();
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const int rows = qMax(1, int(BandBytes / (width() * dpr * dpr * 4)));
    const QRect first = *m_unpainted.begin();
    const QRect band(first.left(), first.top(), first.width(), qMin(rows, first.height()));
    m_unpainted -= band;
    // The view paints the picture; the surface itself paints nothing under it.
    QWidget *view = m_editor->viewport();
    view->repaint(QRect(view->mapFrom(this, band.topLeft()), band.size()));
}

void ScreenSnapWidget::UndoChangeRequest()
{
    const bool any = m_editor->ObjectCount() > 0;
    m_toolbox->SetActionEnabled(QStringLiteral("deleteLastObject"), any);
    m_toolbox->SetActionEnabled(QStringLiteral("undoTool"), any);
    m_toolbox->SetActionEnabled(QStringLiteral("redoTool"), m_editor->CanRedo());
    if (isVisible())
        QTimer::singleShot(UndoPollMs, this, &ScreenSnapWidget::UndoChangeRequest);
}

void ScreenSnapWidget::ScreenCrop(bool crop)
{
    m_toolbox->SetActionEnabled(QStringLiteral("crop"), !crop);
    m_toolbox->SetPen();
}

void ScreenSnapWidget::ContextMenuRequest(QPoint pos)
{
    QMenu *menu = m_toolbox->contextMenu();
    QPoint at = m_editor->mapToGlobal(pos);
    const QRect desktop = screen() ? screen()->virtualGeometry() : QRect();
    const QSize size = menu->sizeHint();
    if (at.x() + size.width() > desktop.right())
        at.setX(desktop.right() + 1 - 2 - size.width());
    if (at.y() + size.height() > desktop.bottom())
        at.setY(desktop.bottom() + 1 - 2 - size.height());
    menu->move(at);
    menu->show();
}

void ScreenSnapWidget::ToolAction(QVariant action, QVariant arg)
{
    static const struct
    {
        int command;
        int tool;
        const char *label;
    } Tools[] = { { PaintTools::TC_PEN, ScreensnapEditor::ToolPen, QT_TR_NOOP("pen") },
        { PaintTools::TC_LINE, ScreensnapEditor::ToolLine, QT_TR_NOOP("line") },
        { PaintTools::TC_RECTANGLE, ScreensnapEditor::ToolRectangle, QT_TR_NOOP("rectangle") },
        { PaintTools::TC_ELLIPSE, ScreensnapEditor::ToolEllipse, QT_TR_NOOP("ellipse") },
        { PaintTools::TC_TEXT, ScreensnapEditor::ToolText, QT_TR_NOOP("text") },
        { PaintTools::TC_CALLOUT, ScreensnapEditor::ToolCallout, QT_TR_NOOP("callout") },
        { PaintTools::TC_BLUR, ScreensnapEditor::ToolBlur, QT_TR_NOOP("blur") },
        { PaintTools::TC_CROP, ScreensnapEditor::ToolCrop, QT_TR_NOOP("crop") } };

    const int command = action.toInt();
    for (const auto &t : Tools) {
        if (t.command != command)
            continue;
        m_editor->SetTool(t.tool);
        if (command == PaintTools::TC_LINE)
            m_editor->SetArrowMode(arg.toInt());
        m_toolbox->SetToolLabel(tr(t.label));
        return;
    }
    switch (command) {
    case PaintTools::TC_UNDO:
    case PaintTools::TC_DELETE_LAST:
        m_editor->RemoveLastObject();
        break;
    case PaintTools::TC_REDO:
        m_editor->RedoLastObject();
        break;
    case PaintTools::TC_RESET:
        m_editor->ResetScene();
        break;
    case PaintTools::TC_COLOR:
        m_editor->SetPen(arg.value<QColor>(), m_editor->Pen().width());
        break;
    case PaintTools::TC_WIDTH:
        m_editor->SetPen(m_editor->Pen().color(), arg.toInt());
        break;
    case PaintTools::TC_SOLID:
        m_editor->SetFill(arg.toBool());
        break;
    case PaintTools::TC_MOVE_UP:
    case PaintTools::TC_MOVE_DOWN:
    case PaintTools::TC_MOVE_LEFT:
    case PaintTools::TC_MOVE_RIGHT:
        m_editor->MoveLastObject(command, arg.toInt());
        break;
    case PaintTools::TC_HEIGHT_DEC:
    case PaintTools::TC_HEIGHT_INC:
    case PaintTools::TC_WIDTH_DEC:
    case PaintTools::TC_WIDTH_INC:
        m_editor->ResizeLastShape(command, arg.toInt());
        break;
    default:
        break;
    }
}

void ScreenSnapWidget::PaintToolsHotkeysHandler(int key, int modifiers)
{
    const Qt::KeyboardModifiers mods(
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool ctrlOnly = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_P:
        m_toolbox->SetPen();
        break;
    case Qt::Key_L:
        ToolAction(PaintTools::TC_LINE, 0);
        break;
    case Qt::Key_R:
        if (ctrlOnly)
            m_toolbox->ResetAction();
        else
            m_toolbox->SetRectangle();
        break;
    case Qt::Key_E:
        m_toolbox->SetEllipse();
        break;
    case Qt::Key_T:
        m_toolbox->SetText();
        break;
    case Qt::Key_C:
        m_toolbox->SetCallout();
        break;
    case Qt::Key_H:
        m_toolbox->HighLighterAction();
        break;
    case Qt::Key_S:
        m_toolbox->SolidAction();
        break;
    case Qt::Key_D:
        m_toolbox->HideToolBox();
        break;
    case Qt::Key_Z:
        if (ctrlOnly)
            m_toolbox->UndoAction();
        else if (ctrlShift)
            m_toolbox->RedoAction();
        break;
    case Qt::Key_Y:
        if (ctrlOnly)
            m_toolbox->RedoAction();
        break;
    case Qt::Key_Delete:
        m_toolbox->DeleteLastObject();
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        break;
    }
}

bool ScreenSnapWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        if (m_waitingForMap && windowHandle()->isExposed()) {
            // Shown by the X server as it is; updates come back once this expose is handled.
            m_waitingForMap = false;
            QMetaObject::invokeMethod(
                this, &ScreenSnapWidget::EndFirstExpose, Qt::QueuedConnection);
        } else if (!m_waitingForMap && updatesEnabled()) {
            // Parts not yet filled in are painted, not copied from an empty buffer.
            const QRegion stale = static_cast<QExposeEvent *>(event)->region() & m_unpainted;
            m_unpainted -= stale;
            QWidget *view = m_editor->viewport();
            view->update(stale.translated(view->mapFrom(this, QPoint())));
        }
        return false;
    }
    const bool keys
        = watched == m_editor || watched == m_editor->viewport() || watched == m_toolbox.get();
    if (keys && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            PaintToolsHotkeysHandler(key->key(), int(key->modifiers()));
        return true;
    }
    // The toolbox would hide itself on Escape; the release closes the surface instead.
    if (keys && event->type() == QEvent::KeyPress)
        return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    return QWidget::eventFilter(watched, event);
}

void ScreenSnapWidget::closeEvent(QCloseEvent *event)
{
    if (m_toolbox->isVisible())
        m_toolbox->hide();
    if (m_closing) {
        event->accept();
        return;
    }
    m_saveDialog = std::make_unique<ScreenSnapSaveDialog>(m_editor->RenderPicture());
    connect(m_saveDialog.get(), &ScreenSnapSaveDialog::ScreenIsReady, this,
        &ScreenSnapWidget::ScreenIsReady);
    m_saveDialog->SetUserName(m_userName);
    m_saveDialog->SetTeamName(m_teamName);
    connect(m_saveDialog.get(), &ScreenSnapSaveDialog::ScreenDiscarded, this,
        &ScreenSnapWidget::OnCloseRequest);
    connect(m_saveDialog.get(), &ScreenSnapSaveDialog::ScreenSaved, this,
        &ScreenSnapWidget::OnCloseRequest);
    connect(m_saveDialog.get(), &ScreenSnapSaveDialog::ScreenDrawRequest, this,
        &ScreenSnapWidget::OnDrawRequest);
    connect(m_saveDialog.get(), &ScreenSnapSaveDialog::PreferencesRequest, this,
        &ScreenSnapWidget::PreferencesRequest);
    m_saveDialog->showNormal();
    hide();
    event->ignore();
}

void ScreenSnapWidget::OnCloseRequest()
{
    m_closing = true;
    // Closed from the dialog's own signal: leave the dialog's slot before it goes away.
    QTimer::singleShot(0, this, &QWidget::close);
}

void ScreenSnapWidget::OnDrawRequest()
{
    showNormal();
    m_editor->setFocus();
}

void ScreenSnapWidget::ScreenIsReady(
    QString title, QString desc, int permission, QString password, QByteArray rawPicture)
{
    emit screenIsReady(title, desc, permission, password, rawPicture);
}
