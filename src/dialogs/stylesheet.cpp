#include "stylesheet.h"

#include "settingsprovider.h"

#include <QWidget>

void ApplyStyleSheet(QWidget *widget, const QString &path)
{
    if (widget)
        widget->setStyleSheet(SettingsProvider::ReadTextFile(path));
}
