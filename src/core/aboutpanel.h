#pragma once

#include "rosterappearance.h"

#include <QString>

class QLabel;
class QWidget;

// Paints the about page: a title strip drawn like a roster group header, the logo, and the
// service's text placed below the logo.
class AboutPanel
{
public:
    static void Paint(QWidget *about, QLabel *text, const RosterAppearance::GROUP_APPEARANCE &group,
        int scrollBarWidth, const QString &title);
};
