/*
 * Builds the snap editor's floating toolbox and its context menu, and turns each menu choice or
 * label click into a ToolAction signal made of a TOOL_COMMAND and an argument. Every menu action
 * carries a property, either "toolName", "WidthTool" or "ColorName", by which FindAction,
 * SelectTool and the handlers find it again, so no action pointers are kept apart from
 * m_toolGroup. The toolbox keeps the current colour, width, highlighter and solid state in its
 * members and labels, updating them before it emits each change. The constructor already emits
 * pen, colour and solid commands, before any receiver can be connected, so receivers read the
 * starting state through the accessors.
 */
#include "painttools.h"

#include "ui_painttools.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>

namespace {

// A Color menu entry: text is the untranslated label, name a colour string parsed by QColor and
// stored on the action as "ColorName".
struct NamedColor
{
    const char *text;
    const char *name;
};

// Red comes first and matches the initial m_color, so the constructor checks it by its name.
const NamedColor Colors[] = { { QT_TRANSLATE_NOOP("PaintTools", "Red"), "#FF0000" },
    { QT_TRANSLATE_NOOP("PaintTools", "Green"), "#00FF00" },
    { QT_TRANSLATE_NOOP("PaintTools", "Yellow"), "#FFFF00" },
    { QT_TRANSLATE_NOOP("PaintTools", "White"), "#FFFFFF" },
    { QT_TRANSLATE_NOOP("PaintTools", "Black"), "#000000" } };

// One Move or Resize entry: command is the TOOL_COMMAND emitted and pixels its argument; an
// all-null entry stands for a menu separator.
struct Step
{
    const char *text;
    const char *toolName;
    int command;
    int pixels;
};

// Commands 15 to 18 are TC_MOVE_UP to TC_MOVE_RIGHT; the 1 px rows repeat the commands with a
// smaller step, so only toolName tells the rows apart.
const Step Moves[] = { { QT_TRANSLATE_NOOP("PaintTools", "Move up (5 px)"), "up5px", 15, 5 },
    { QT_TRANSLATE_NOOP("PaintTools", "Move down (5 px)"), "down5px", 16, 5 },
    { QT_TRANSLATE_NOOP("PaintTools", "Move left (5 px)"), "left5px", 17, 5 },
    { QT_TRANSLATE_NOOP("PaintTools", "Move right (5 px)"), "right5px", 18, 5 },
    { nullptr, nullptr, 0, 0 },
    { QT_TRANSLATE_NOOP("PaintTools", "Move up (1 px)"), "up1px", 15, 1 },
    { QT_TRANSLATE_NOOP("PaintTools", "Move down (1 px)"), "down1px", 16, 1 },
    { QT_TRANSLATE_NOOP("PaintTools", "Move left (1 px)"), "left1px", 17, 1 },
    { QT_TRANSLATE_NOOP("PaintTools", "Move right (1 px)"), "right1px", 18, 1 } };

// Commands 19 to 22 are TC_HEIGHT_DEC to TC_WIDTH_INC, in the same 5 px then 1 px layout as Moves.
const Step Resizes[]
    = { { QT_TRANSLATE_NOOP("PaintTools", "Decrease height (5 px)"), "decHeight5px", 19, 5 },
          { QT_TRANSLATE_NOOP("PaintTools", "Increase height (5 px)"), "incHeight5px", 20, 5 },
          { QT_TRANSLATE_NOOP("PaintTools", "Decrease width (5 px)"), "decWidth5px", 21, 5 },
          { QT_TRANSLATE_NOOP("PaintTools", "Increase width (5 px)"), "incWidth5px", 22, 5 },
          { nullptr, nullptr, 0, 0 },
          { QT_TRANSLATE_NOOP("PaintTools", "Decrease height (1 px)"), "decHeight1px", 19, 1 },
          { QT_TRANSLATE_NOOP("PaintTools", "Increase height (1 px)"), "incHeight1px", 20, 1 },
          { QT_TRANSLATE_NOOP("PaintTools", "Decrease width (1 px)"), "decWidth1px", 21, 1 },
          { QT_TRANSLATE_NOOP("PaintTools", "Increase width (1 px)"), "incWidth1px", 22, 1 } };

// The property name under which each action keeps its tool name.
const char *const ToolName = "toolName";

// Linear search by tool name; separator rows have a null toolName and are skipped. For "left1px"
// in Moves it returns the seventh row, command 17 with 1 pixel.
const Step *FindStep(const Step *steps, int count, const QString &toolName)
{
    for (int i = 0; i < count; ++i)
        if (steps[i].toolName && toolName == QLatin1String(steps[i].toolName))
            return &steps[i];
    return nullptr;
}

} // namespace

PaintTools::PaintTools(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::PaintTools)
{
    // The context menu has no parent and is deleted by the destructor; the four submenus are
    // children of the dialog.
    m_contextMenu = new QMenu;
    m_ui->setupUi(this);
    setFixedSize(301, 71);
    setContextMenuPolicy(Qt::CustomContextMenu);
    m_widthMenu = new QMenu(tr("Width"), this);
    m_colorMenu = new QMenu(tr("Color"), this);
    m_moveMenu = new QMenu(tr("Move last object"), this);
    m_resizeMenu = new QMenu(tr("Resize last object"), this);

    QMenu *menu = m_contextMenu;
    AddAction(
        menu, tr("Undo"), "undoTool", QKeySequence(tr("Ctrl+Z")), false, false, SLOT(UndoAction()));
    AddAction(menu, tr("Redo"), "redoTool", QKeySequence(tr("Ctrl+Shift+Z")), false, false,
        SLOT(RedoAction()));
    AddAction(menu, tr("Reset"), "resetTool", QKeySequence(tr("Ctrl+R")), false, false,
        SLOT(ResetAction()));
    menu->addSeparator();
    // Widths 1 to 10 px, with 1 checked to match m_width; the "Select..." entry below stores 0,
    // which SelectWidth reads as a request to ask.
    for (int width = 1; width <= 10; ++width) {
        QAction *a = m_widthMenu->addAction(tr("%1 px").arg(width));
        a->setCheckable(true);
        a->setChecked(width == 1);
        a->setProperty("WidthTool", width);
    }
    m_widthMenu->addSeparator();
    m_widthMenu->addAction(tr("Select..."))->setProperty("WidthTool", 0);
    menu->addMenu(m_widthMenu);
    // The Select... entry gets no ColorName, so SelectColor sees an empty name and opens the
    // colour dialog.
    for (const NamedColor &c : Colors) {
        QAction *a = m_colorMenu->addAction(tr(c.text));
        a->setCheckable(true);
        a->setChecked(QLatin1String(c.name) == QLatin1String("#FF0000"));
        a->setProperty("ColorName", QLatin1String(c.name));
    }
    m_colorMenu->addSeparator();
    m_colorMenu->addAction(tr("Select..."));
    menu->addMenu(m_colorMenu);
    menu->addSeparator();
    AddAction(menu, tr("Highlighter"), "highlighter", QKeySequence(tr("H")), true, false,
        SLOT(HighLighterAction()));
    AddAction(menu, tr("Solid"), "solid", QKeySequence(tr("S")), true, true, SLOT(SolidAction()));
    menu->addSeparator();
    AddAction(
        menu, tr("Starting arrow"), "startArrow", QKeySequence(), true, false, SLOT(SetLine()));
    AddAction(menu, tr("Ending arrow"), "endArrow", QKeySequence(), true, false, SLOT(SetLine()));
    menu->addSeparator();
    // Only these tools go into m_toolGroup, whose checks SelectTool keeps exclusive; Highlighter,
    // Solid and the arrows toggle on their own.
    m_toolGroup << AddAction(
        menu, tr("Pen"), "pen", QKeySequence(tr("P")), true, true, SLOT(SetPen()))
                << AddAction(menu, tr("Line"), "line", QKeySequence(tr("L")), true, false,
                       SLOT(SetLine()))
                << AddAction(menu, tr("Rectangle"), "rect", QKeySequence(tr("R")), true, false,
                       SLOT(SetRectangle()))
                << AddAction(menu, tr("Ellipse"), "ellipse", QKeySequence(tr("E")), true, false,
                       SLOT(SetEllipse()))
                << AddAction(menu, tr("Text"), "textTool", QKeySequence(tr("T")), true, false,
                       SLOT(SetText()))
                << AddAction(menu, tr("Callout"), "callout", QKeySequence(tr("C")), true, false,
                       SLOT(SetCallout()));
    menu->addSeparator();
    m_toolGroup << AddAction(
        menu, tr("Blur"), "blurTool", QKeySequence(), true, false, SLOT(SetPixelate()));
    m_toolGroup << AddAction(
        menu, tr("Crop"), "crop", QKeySequence(), false, false, SLOT(CropScreen()));
    menu->addSeparator();
    AddAction(menu, tr("Hide toolbox"), "toolBox", QKeySequence(tr("D")), false, false,
        SLOT(HideToolBox()));
    menu->addSeparator();
    for (const Step &s : Moves) {
        if (!s.text) {
            m_moveMenu->addSeparator();
            continue;
        }
        m_moveMenu->addAction(tr(s.text))->setProperty(ToolName, QLatin1String(s.toolName));
    }
    for (const Step &s : Resizes) {
        if (!s.text) {
            m_resizeMenu->addSeparator();
            continue;
        }
        m_resizeMenu->addAction(tr(s.text))->setProperty(ToolName, QLatin1String(s.toolName));
    }
    menu->addMenu(m_moveMenu);
    menu->addMenu(m_resizeMenu);
    AddAction(menu, tr("Delete last object"), "deleteLastObject", QKeySequence(tr("Delete")), false,
        false, SLOT(DeleteLastObject()));
    menu->addSeparator();
    AddAction(menu, tr("Exit"), "exit", QKeySequence(tr("Esc")), false, false, SLOT(ExitConfirm()));

    // Nothing has been drawn yet, so deleting, redoing, moving and resizing start disabled.
    SetActionEnabled("deleteLastObject", false);
    SetActionEnabled("redoTool", false);
    m_moveMenu->setEnabled(false);
    m_resizeMenu->setEnabled(false);

    m_width = 1;
    m_color = QColor(0xFF, 0, 0);
    ShowColor();
    // SetPen runs after the menus were disabled and enables the move menu again, leaving only
    // resize off for the pen.
    SetPen();

    // Connected after the initial state is set, so building the menus triggers none of these
    // handlers.
    connect(m_widthMenu, &QMenu::triggered, this, &PaintTools::SelectWidth);
    connect(m_colorMenu, &QMenu::triggered, this, &PaintTools::SelectColor);
    connect(m_moveMenu, &QMenu::triggered, this, &PaintTools::MoveObject);
    connect(m_resizeMenu, &QMenu::triggered, this, &PaintTools::ResizeLastObject);

    // SolidAction toggles, so m_solid is cleared first to end up true, checking Solid and emitting
    // TC_SOLID with true.
    m_highlighter = false;
    m_solid = false;
    SolidAction();

    m_ui->lblCurrentColor->installEventFilter(this);
    m_ui->lblCurrentTool->installEventFilter(this);
    m_ui->lblCurrentLineWidth->installEventFilter(this);
    m_ui->lblCurrentColor->setCursor(Qt::PointingHandCursor);
    m_ui->lblCurrentTool->setCursor(Qt::PointingHandCursor);
    m_ui->lblCurrentLineWidth->setCursor(Qt::PointingHandCursor);
    // A tool window that stays above other windows.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
}

PaintTools::~PaintTools()
{
    // Only the parentless context menu needs deleting here; Qt deletes the dialog's children.
    delete m_contextMenu;
}

// Adds a menu entry wired to slot on this dialog and tags it with toolName. With keys, the label
// becomes the text, a TAB and the key in platform text, which the menu shows in its shortcut
// column.
QAction *PaintTools::AddAction(QMenu *menu, const QString &text, const QString &toolName,
    const QKeySequence &keys, bool checkable, bool checked, const char *slot)
{
    // The key is only shown: the capture surface handles the keys themselves.
    QAction *a = menu->addAction(
        keys.isEmpty() ? text : text + QLatin1Char('\t') + keys.toString(QKeySequence::NativeText),
        this, slot);
    a->setProperty(ToolName, toolName);
    a->setCheckable(checkable);
    a->setChecked(checked);
    return a;
}

// Searches the context menu, then the width, colour, move and resize submenus, returning the first
// match or null; SetLine, HighLighterAction, SolidAction and HideToolBox use the result unchecked,
// so the names they pass must exist.
QAction *PaintTools::FindAction(const QString &toolName) const
{
    for (QMenu *menu : { m_contextMenu, m_widthMenu, m_colorMenu, m_moveMenu, m_resizeMenu })
        for (QAction *a : menu->actions())
            if (a->property(ToolName).toString() == toolName)
                return a;
    return nullptr;
}

// Unknown tool names are ignored.
void PaintTools::SetActionEnabled(const QString &toolName, bool enabled)
{
    if (QAction *a = FindAction(toolName))
        a->setEnabled(enabled);
}

void PaintTools::SetToolLabel(const QString &name)
{
    m_ui->lblCurrentTool->setText(tr("Tool: ") + name);
}

void PaintTools::Emit(int command, const QVariant &arg)
{
    emit ToolAction(command, arg);
}

// Shows label, checks the entry of toolName in m_toolGroup and unchecks the rest, emits command
// with arg, then enables the move and resize menus as the tool allows. Crop is not checkable, so
// choosing it leaves no tool checked.
void PaintTools::SelectTool(const QString &label, const QString &toolName, int command, int arg,
    bool moveEnabled, bool resizeEnabled)
{
    m_ui->lblCurrentTool->setText(label);
    for (QAction *a : qAsConst(m_toolGroup))
        if (a->isCheckable())
            a->setChecked(a->property(ToolName).toString() == toolName);
    Emit(command, arg);
    m_moveMenu->setEnabled(moveEnabled);
    m_resizeMenu->setEnabled(resizeEnabled);
}

void PaintTools::SetPen()
{
    SelectTool(tr("Tool: pen"), "pen", TC_PEN, 0, true, false);
}

void PaintTools::SetLine()
{
    // Also the slot of both arrow entries, so toggling an arrow re-runs this. The argument encodes
    // the arrows: start only gives 1, end only 2, both 3.
    const bool start = FindAction("startArrow")->isChecked();
    const bool end = FindAction("endArrow")->isChecked();
    if (!start && !end) {
        SelectTool(tr("Tool: line"), "line", TC_LINE, 0, true, false);
        return;
    }
    // With an arrow set, only the label and the command change; the tool checks and the move and
    // resize menus stay as they were.
    m_ui->lblCurrentTool->setText(tr("Tool: line"));
    Emit(TC_LINE, start && end ? 3 : start ? 1 : 2);
}

void PaintTools::SetRectangle()
{
    SelectTool(tr("Tool: rectangle"), "rect", TC_RECTANGLE, 0, true, true);
}

void PaintTools::SetEllipse()
{
    SelectTool(tr("Tool: ellipse"), "ellipse", TC_ELLIPSE, 0, true, true);
}

void PaintTools::SetText()
{
    SelectTool(tr("Tool: text"), "textTool", TC_TEXT, 0, true, false);
}

void PaintTools::SetCallout()
{
    SelectTool(tr("Tool: callout"), "callout", TC_CALLOUT, 0, true, false);
}

void PaintTools::SetPixelate()
{
    SelectTool(tr("Tool: blur"), "blurTool", TC_BLUR, 0, false, false);
}

void PaintTools::CropScreen()
{
    SelectTool(tr("Tool: crop"), "crop", TC_CROP, 0, false, false);
}

void PaintTools::UndoAction()
{
    Emit(TC_UNDO);
}

void PaintTools::RedoAction()
{
    Emit(TC_REDO);
}

// Disables undo, redo and the move and resize menus before telling the surface to reset.
void PaintTools::ResetAction()
{
    SetActionEnabled("undoTool", false);
    SetActionEnabled("redoTool", false);
    m_moveMenu->setEnabled(false);
    m_resizeMenu->setEnabled(false);
    Emit(TC_RESET);
}

void PaintTools::DeleteLastObject()
{
    Emit(TC_DELETE_LAST);
}

// Only signals; the toolbox stays open until the receiver acts.
void PaintTools::ExitConfirm()
{
    emit OnExit();
}

void PaintTools::HighLighterAction()
{
    // A highlighter colour has alpha 75 of 255, an ordinary one is opaque; the mode and the
    // adjusted colour are emitted one after the other.
    m_highlighter = !m_highlighter;
    m_color.setAlpha(m_highlighter ? 75 : 255);
    FindAction("highlighter")->setChecked(m_highlighter);
    Emit(TC_HIGHLIGHTER, m_highlighter);
    Emit(TC_COLOR, m_color);
}

void PaintTools::SolidAction()
{
    m_solid = !m_solid;
    FindAction("solid")->setChecked(m_solid);
    Emit(TC_SOLID, m_solid);
}

// Uses the colorDialog hook when set, else the platform dialog starting at white; a cancelled
// platform dialog gives an invalid colour.
QColor PaintTools::AskColor()
{
    if (colorDialog)
        return colorDialog(Qt::white, this);
    return QColorDialog::getColor(Qt::white, this);
}

int PaintTools::AskWidth(const QString &title, bool *ok)
{
    if (widthDialog)
        return widthDialog(title, m_width, ok);
    // The platform dialog limits input to 1 through 70, starting at the current width; callers
    // clamp again for values from the hook.
    return QInputDialog::getInt(this, title, tr("Tool width"), m_width, 1, 70, 1, ok);
}

void PaintTools::SelectColor(QAction *action)
{
    // Before unchecking everything, remember the last checked entry so a cancelled dialog can
    // restore it.
    QAction *before = nullptr;
    for (QAction *a : m_colorMenu->actions()) {
        if (a->isChecked())
            before = a;
        a->setChecked(false);
    }
    action->setChecked(true);
    const QString name = action->property("ColorName").toString();
    if (!name.isEmpty()) {
        // QColor parses the name, so a named colour is opaque, e.g. "#FFFF00" gives alpha 255.
        m_color = QColor(name);
    } else {
        const QColor picked = AskColor();
        // A cancelled dialog keeps the colour that was in use.
        if (!picked.isValid()) {
            action->setChecked(false);
            if (before)
                before->setChecked(true);
            return;
        }
        m_color = picked;
    }
    ShowColor();
    Emit(TC_COLOR, m_color);
}

void PaintTools::SelectWidth(QAction *action)
{
    // Every width entry is unchecked first; after a typed width none is checked, since the
    // Select... entry is not checkable.
    for (QAction *a : m_widthMenu->actions())
        a->setChecked(false);
    const int width = action->property("WidthTool").toInt();
    if (width != 0) {
        m_width = width;
        action->setChecked(true);
    } else {
        bool ok = false;
        const int typed = AskWidth(tr("KestrelWorkshop ScreenSnap"), &ok);
        // Values above 70 are cut down, e.g. 200 becomes 70; a cancel or a value of 0 or less
        // keeps m_width, which is still shown and emitted below.
        if (ok && typed > 0)
            m_width = qBound(1, typed, 70);
    }
    m_ui->lblCurrentLineWidth->setText(tr("%1 px").arg(m_width));
    Emit(TC_WIDTH, m_width);
}

void PaintTools::MoveObject(QAction *action)
{
    // The entry's tool name picks the table row, whose command and pixel count are emitted, e.g.
    // "down5px" emits 16 with 5.
    const Step *s = FindStep(Moves, int(std::size(Moves)), action->property(ToolName).toString());
    if (s)
        Emit(s->command, s->pixels);
}

void PaintTools::ResizeLastObject(QAction *action)
{
    // Same lookup as MoveObject over Resizes, e.g. "incWidth1px" emits 22 with 1.
    const Step *s
        = FindStep(Resizes, int(std::size(Resizes)), action->property(ToolName).toString());
    if (s)
        Emit(s->command, s->pixels);
}

// Toggles the dialog's visibility and relabels the menu entry to the opposite action, keeping the
// D key hint.
void PaintTools::HideToolBox()
{
    QAction *entry = FindAction("toolBox");
    if (isVisible()) {
        hide();
        entry->setText(tr("Show tool box") + QStringLiteral("\tD"));
    } else {
        showNormal();
        entry->setText(tr("Hide tool box") + QStringLiteral("\tD"));
    }
}

void PaintTools::ShowColor()
{
    // Only red, green and blue go into the style sheet, so a highlighter colour shows opaque.
    m_ui->lblCurrentColor->setStyleSheet(QString::asprintf(
        "background-color: rgb(%d, %d, %d)", m_color.red(), m_color.green(), m_color.blue()));
}

void PaintTools::on_lblCurrentTool_customContextMenuRequested(const QPoint &pos)
{
    // pos is in label coordinates: it is mapped to the dialog, then to the screen, where the menu
    // opens.
    m_contextMenu->move(mapToGlobal(m_ui->lblCurrentTool->mapTo(this, pos)));
    m_contextMenu->show();
}

bool PaintTools::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse presses are handled here; every other event goes to QDialog.
    if (event->type() != QEvent::MouseButtonPress)
        return QDialog::eventFilter(watched, event);
    if (watched == m_ui->lblCurrentColor) {
        const QColor picked = AskColor();
        if (picked.isValid()) {
            m_color = picked;
            // A colour from the dialog carries its own alpha, so highlighter mode sets it back to
            // 75.
            if (m_highlighter)
                m_color.setAlpha(75);
            ShowColor();
            Emit(TC_COLOR, m_color);
        }
        // Returning true consumes the press so the label does nothing else with it.
        return true;
    }
    if (watched == m_ui->lblCurrentLineWidth) {
        bool ok = false;
        const int typed = AskWidth(tr("Kestrel ScreenSnap"), &ok);
        if (ok && typed > 0) {
            m_width = qBound(1, typed, 70);
            m_ui->lblCurrentLineWidth->setText(tr("%1 px").arg(m_width));
            Emit(TC_WIDTH, m_width);
        }
        return true;
    }
    if (watched == m_ui->lblCurrentTool) {
        // The event type was checked above, so this cast to QMouseEvent is sound.
        on_lblCurrentTool_customContextMenuRequested(static_cast<QMouseEvent *>(event)->pos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PaintTools::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Takes focus each time the toolbox is shown.
    activateWindow();
}

void PaintTools::closeEvent(QCloseEvent *event)
{
    // The window's close button does nothing; the toolbox is hidden through HideToolBox and left
    // through Exit.
    event->ignore();
}
