#pragma once

#include <QObject>

class QLineEdit;
class WebLinks;

// The job search box: empty while it has the focus, "Search" without it, Return searches.
class SearchBox : public QObject
{
    Q_OBJECT

public:
    SearchBox(QLineEdit *edit, WebLinks &links, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    WebLinks &m_links;
};
