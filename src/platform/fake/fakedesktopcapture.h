#pragma once

#include "desktopcapture.h"

#include <QList>

#include <atomic>

// A desktop and screens whose pictures the test sets; counts the grabs.
class FakeDesktopCapture : public DesktopCapture
{
public:
    // How a grab of the whole desktop fails.
    enum class Failure {
        None,
        NoPicture, // nothing comes back at all
        BrokenOff, // the first rows come, then the grab stops
    };

    QImage GrabDesktop() override;
    bool GrabDesktopBands(const BandSink &sink) override;
    int CountScreens() override { return m_screens.size(); }
    QImage GrabScreen(int index) override;

    void SetDesktop(const QImage &desktop) { m_desktop = desktop; }
    void SetScreens(const QList<QImage> &screens) { m_screens = screens; }
    void SetFailure(Failure failure) { m_failure = failure; }
    int GrabCount() const { return m_grabs; }

private:
    QImage m_desktop;
    QList<QImage> m_screens;
    std::atomic<int> m_grabs { 0 };
    std::atomic<Failure> m_failure { Failure::None };
};
