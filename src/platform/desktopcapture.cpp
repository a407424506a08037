#include "desktopcapture.h"

#include "pngbandwriter.h"
#include "previewscaler.h"

#include <mutex>

namespace {

constexpr int DefaultBandRows = 64;

} // namespace

struct DesktopCapture::Encoders
{
    std::mutex mutex; // one encoding at a time
    PngBandWriter writer { QSize(), 0 };
    PreviewScaler scaler { QSize(), QSize() };
};

DesktopCapture::DesktopCapture()
    : m_encoders(std::make_unique<Encoders>())
{ }

DesktopCapture::~DesktopCapture() = default;

bool DesktopCapture::GrabDesktopBands(const BandSink &sink)
{
    QImage desktop = GrabDesktop();
    if (desktop.isNull())
        return false;
    if (desktop.format() != QImage::Format_RGB32 && desktop.format() != QImage::Format_ARGB32)
        desktop = desktop.convertToFormat(QImage::Format_RGB32);
    const QSize size = desktop.size();
    for (int top = 0; top < size.height(); top += DefaultBandRows) {
        const int rows = qMin(DefaultBandRows, size.height() - top);
        const QImage band(desktop.constScanLine(top), size.width(), rows, desktop.bytesPerLine(),
            desktop.format());
        if (!sink(band, top, size))
            return false;
    }
    return true;
}

DesktopCapture::PngCapture DesktopCapture::GrabDesktopPng(int level, const QSize &previewBox)
{
    std::lock_guard<std::mutex> lock(m_encoders->mutex);
    PngBandWriter &writer = m_encoders->writer;
    PreviewScaler &scaler = m_encoders->scaler;
    bool started = false;
    QSize desktop;
    const bool grabbed = GrabDesktopBands([&](const QImage &rows, int top, const QSize &size) {
        if (!started) {
            started = true;
            desktop = size;
            writer.Restart(size, level);
            scaler.Restart(size, previewBox);
        }
        if (size != desktop || rows.width() != size.width())
            return false; // the desktop changed size half way
        const bool plain
            = rows.format() == QImage::Format_RGB32 || rows.format() == QImage::Format_ARGB32;
        const QImage converted = plain ? QImage() : rows.convertToFormat(QImage::Format_RGB32);
        const QImage &band = plain ? rows : converted;
        // Row by row to both, so that each row is read from memory once.
        for (int y = 0; y < band.height(); ++y) {
            const auto *pixels = reinterpret_cast<const QRgb *>(band.constScanLine(y));
            scaler.AddRow(pixels, top + y);
            if (!writer.AddRow(pixels))
                return false;
        }
        return true;
    });
    PngCapture capture;
    if (grabbed && started)
        capture.png = writer.Finish();
    if (!capture.png.isEmpty()) {
        capture.preview = scaler.Result();
        capture.size = desktop;
    }
    // Nothing of this picture stays behind but the buffers.
    writer.Restart(QSize(), level);
    scaler.Restart(QSize(), QSize());
    return capture;
}
