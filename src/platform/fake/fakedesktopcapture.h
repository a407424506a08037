#pragma once

#include "desktopcapture.h"

#include <QList>

#include <atomic>

// A desktop and screens whose pictures the test sets; counts the grabs.
class FakeDesktopCapture : public DesktopCapture
{
public:
    QImage GrabDesktop() override;
    int CountScreens() override { return m_screens.size(); }
    QImage GrabScreen(int index) override;

    void SetDesktop(const QImage &desktop) { m_desktop = desktop; }
    void SetScreens(const QList<QImage> &screens) { m_screens = screens; }
    int GrabCount() const { return m_grabs; }

private:
    QImage m_desktop;
    QList<QImage> m_screens;
    std::atomic<int> m_grabs { 0 };
};
