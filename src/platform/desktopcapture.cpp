#include "desktopcapture.h"

#include "pngbandwriter.h"
#include "previewscaler.h"

namespace {

constexpr int DefaultBandRows = 64;

} // namespace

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
    std::unique_ptr<PngBandWriter> writer;
    std::unique_ptr<PreviewScaler> scaler;
    QSize desktop;
    const bool grabbed = GrabDesktopBands([&](const QImage &rows, int top, const QSize &size) {
        if (!writer) {
            desktop = size;
            writer = std::make_unique<PngBandWriter>(size, level);
            scaler = std::make_unique<PreviewScaler>(size, previewBox);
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
            scaler->AddRow(pixels, top + y);
            if (!writer->AddRow(pixels))
                return false;
        }
        return true;
    });
    PngCapture capture;
    if (!grabbed || !writer)
        return capture;
    capture.png = writer->Finish();
    if (capture.png.isEmpty())
        return capture;
    capture.preview = scaler->Result();
    capture.size = desktop;
    return capture;
}
