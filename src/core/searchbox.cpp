/*
 * Watches one line edit through an event filter: gaining focus clears it, losing focus puts back
 * the translated "Search", and Return passes its text to the job search.
 */
#include "searchbox.h"

#include "weblinks.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

SearchBox::SearchBox(QLineEdit *edit, WebLinks &links, QObject *parent)
    : QObject(parent)
    , m_edit(edit)
    , m_links(links)
{
    m_edit->installEventFilter(this);
}

bool SearchBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return false;
    if (event->type() == QEvent::FocusIn)
        m_edit->clear();
    else if (event->type() == QEvent::FocusOut)
        m_edit->setText(QCoreApplication::translate("RosterWindow", "Search"));
    else if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
        m_links.SearchJobs(m_edit->text());
    // Returning false lets the edit still handle every event itself.
    return false;
}
