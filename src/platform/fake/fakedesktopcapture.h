#pragma once

#include "desktopcapture.h"

#include <QList>

// A desktop and screens whose pictures the test sets; counts the grabs.
class FakeDesktopCapture : public DesktopCapture
{
public:
    QPixmap GrabDesktop() override;
    int CountScreens() override { return m_screens.size(); }
    QPixmap GrabScreen(int index) override;

    void SetDesktop(const QPixmap &desktop) { m_desktop = desktop; }
    void SetScreens(const QList<QPixmap> &screens) { m_screens = screens; }
    int GrabCount() const { return m_grabs; }

private:
    QPixmap m_desktop;
    QList<QPixmap> m_screens;
    int m_grabs = 0;
};
