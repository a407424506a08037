#pragma once

#include <QString>

class QWidget;

// Sets the widget's style sheet to the text of the file at path (empty when it cannot be read).
void ApplyStyleSheet(QWidget *widget, const QString &path);
