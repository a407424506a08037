/*
 * Declares the toolbox dialog, its TOOL_COMMAND codes and the ToolAction signal that carries them
 * out. The accessors expose the current colour, width and modes and the menus, so callers and
 * tests can read the state or trigger entries directly, and the two dialog hooks replace the
 * platform dialogs.
 */
#pragma once

#include <QColor>
#include <QDialog>
#include <QVariant>

#include <memory>

class QAction;
class QMenu;

namespace Ui {
class PaintTools;
}

// The floating toolbox of the snap editor: shows the tool, pen width and colour, and owns the
// drawing menu. It only emits tool commands; the capture surface applies them.
class PaintTools : public QDialog
{
    Q_OBJECT

public:
    // Codes sent as the command of ToolAction; no code uses 6 or 23, and the move and resize codes
    // are the numbers stored in the Step tables.
    enum TOOL_COMMAND {
        TC_UNDO = 0,
        TC_RESET = 1,
        TC_COLOR = 2,
        TC_WIDTH = 3,
        TC_HIGHLIGHTER = 4,
        TC_SOLID = 5,
        TC_PEN = 7,
        TC_LINE = 8,
        TC_RECTANGLE = 9,
        TC_ELLIPSE = 10,
        TC_TEXT = 11,
        TC_CALLOUT = 12,
        TC_BLUR = 13,
        TC_CROP = 14,
        TC_MOVE_UP = 15,
        TC_MOVE_DOWN = 16,
        TC_MOVE_LEFT = 17,
        TC_MOVE_RIGHT = 18,
        TC_HEIGHT_DEC = 19,
        TC_HEIGHT_INC = 20,
        TC_WIDTH_DEC = 21,
        TC_WIDTH_INC = 22,
        TC_DELETE_LAST = 24,
        TC_REDO = 25
    };

    explicit PaintTools(QWidget *parent = nullptr);
    ~PaintTools() override;

    void SetActionEnabled(const QString &toolName, bool enabled);
    void SetToolLabel(const QString &name);
    // The first menu action (submenus included) whose "toolName" is `toolName`.
    QAction *FindAction(const QString &toolName) const;
    QMenu *contextMenu() const { return m_contextMenu; }
    QMenu *ColorMenu() const { return m_colorMenu; }
    QMenu *WidthMenu() const { return m_widthMenu; }
    QMenu *MoveMenu() const { return m_moveMenu; }
    QMenu *ResizeMenu() const { return m_resizeMenu; }
    QColor Color() const { return m_color; }
    int Width() const { return m_width; }
    bool Highlighter() const { return m_highlighter; }
    bool Solid() const { return m_solid; }

    // The platform dialogs the toolbox asks; tests replace them.
    std::function<QColor(const QColor &initial, QWidget *parent)> colorDialog;
    std::function<int(const QString &title, int initial, bool *ok)> widthDialog;

signals:
    // arg depends on command: an int width, pixel step or arrow mode, a QColor, or a bool for
    // highlighter and solid; commands without one send 0.
    void ToolAction(QVariant command, QVariant arg);
    // Emitted by the Exit entry.
    void OnExit();

public slots:
    void UndoAction();
    void RedoAction();
    void ResetAction();
    void SelectColor(QAction *action);
    void SelectWidth(QAction *action);
    void MoveObject(QAction *action);
    void ResizeLastObject(QAction *action);
    void HighLighterAction();
    void SolidAction();
    void SetPen();
    void SetLine();
    void SetRectangle();
    void SetEllipse();
    void SetText();
    void SetPixelate();
    void SetCallout();
    void CropScreen();
    void HideToolBox();
    void DeleteLastObject();
    void ExitConfirm();
    void on_lblCurrentTool_customContextMenuRequested(const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *AddAction(QMenu *menu, const QString &text, const QString &toolName,
        const QKeySequence &keys, bool checkable, bool checked, const char *slot);
    void SelectTool(const QString &label, const QString &toolName, int command, int arg,
        bool moveEnabled, bool resizeEnabled);
    void ShowColor();
    // Sends ToolAction; arg defaults to 0 for commands that carry none.
    void Emit(int command, const QVariant &arg = 0);
    QColor AskColor();
    int AskWidth(const QString &title, bool *ok);

    std::unique_ptr<Ui::PaintTools> m_ui;
    // Owned by this object and deleted in its destructor; the other menus are children of the
    // dialog.
    QMenu *m_contextMenu = nullptr;
    QMenu *m_colorMenu = nullptr;
    QMenu *m_widthMenu = nullptr;
    QMenu *m_moveMenu = nullptr;
    QMenu *m_resizeMenu = nullptr;
    // The drawing tool entries, in menu order; SelectTool keeps at most one checked.
    QList<QAction *> m_toolGroup;
    // Starts red and opaque; in highlighter mode its alpha is 75.
    QColor m_color = QColor(0xFF, 0, 0);
    int m_width = 1;
    bool m_highlighter = false;
    // The constructor clears this and toggles it through SolidAction, so it ends true.
    bool m_solid = true;
};
