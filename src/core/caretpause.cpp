/*
 * Makes each editable plain or rich text editor inside a watched window read-only while the window
 * is hidden, and editable again when it is shown, through an event filter that Watch installs on
 * the window. The only state is a dynamic property on each editor, set by Pause and cleared by
 * Resume, so an editor that was already read-only before the hide stays read-only.
 */
#include "caretpause.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// Marks an editor made read-only here, so that only those are made editable again.
const char *const PausedProperty = "kwCaretPaused";

// A read-only editor shows no cursor: the editor stops its blink timer.
template <typename Editor> void PauseAll(QWidget *window)
{
    // findChildren searches the whole widget tree, so editors in nested widgets are reached too;
    // editors that are already read-only are skipped and never marked.
    for (Editor *editor : window->findChildren<Editor *>()) {
        if (editor->isReadOnly())
            continue;
        editor->setProperty(PausedProperty, true);
        editor->setReadOnly(true);
    }
}

template <typename Editor> void ResumeAll(QWidget *window)
{
    for (Editor *editor : window->findChildren<Editor *>()) {
        if (!editor->property(PausedProperty).toBool())
            continue;
        // Setting an invalid QVariant removes the dynamic property, so the next hide starts from a
        // clean editor.
        editor->setProperty(PausedProperty, QVariant());
        editor->setReadOnly(false);
    }
}

} // namespace

CaretPause::CaretPause(QObject *parent)
    : QObject(parent)
{ }

void CaretPause::Watch(QWidget *window)
{
    window->installEventFilter(this);
}

bool CaretPause::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType())
        Pause(static_cast<QWidget *>(watched));
    else if (event->type() == QEvent::Show && watched->isWidgetType())
        Resume(static_cast<QWidget *>(watched));
    // The event is never consumed, so the window still shows or hides as usual.
    return QObject::eventFilter(watched, event);
}

void CaretPause::Pause(QWidget *window)
{
    PauseAll<QPlainTextEdit>(window);
    // QPlainTextEdit does not derive from QTextEdit, so each type needs its own pass.
    PauseAll<QTextEdit>(window);
}

void CaretPause::Resume(QWidget *window)
{
    ResumeAll<QPlainTextEdit>(window);
    ResumeAll<QTextEdit>(window);
}
