#pragma once

#include <QImage>

#include <vector>

// A small copy of a large picture made band by band as the rows arrive: each preview pixel is
// the mean of the source pixels it covers. Only one preview row is summed at a time.
class PreviewScaler
{
public:
    // The preview fits `box` with the source's aspect ratio, never larger than the source.
    PreviewScaler(const QSize &source, const QSize &box);

    // Starts a new preview as the constructor does, keeping the sum buffers of the last one.
    void Restart(const QSize &source, const QSize &box);
    // Rows of the source starting at line `top`, in order top to bottom (RGB32 or ARGB32; alpha
    // is ignored). Rows of preview rows already written are ignored.
    void AddRows(const QImage &rows, int top);
    // Source line `sourceY` alone: width() words 0xAARRGGBB. Same rules as AddRows.
    void AddRow(const QRgb *pixels, int sourceY);
    // The preview, handed over: rows no source row reached are black. A second call before
    // Restart gives a null image.
    QImage Result();

    static QSize PreviewSize(const QSize &source, const QSize &box);

private:
    // Adds `width` pixels to the column sums (red << 16 | blue, green << 8), or sets them to
    // the pixels when `first`.
    using SumRow = void (*)(
        const QRgb *pixels, int width, bool first, quint32 *redBlue, quint32 *green);

    // Writes preview row m_row from the sums and starts the next one.
    void FinishRow();
    // Adds the column sums of the pending source rows to the sums of preview row m_row.
    void AddColumnSums();

    QSize m_source;
    QSize m_target;
    SumRow m_sumRow = nullptr;
    std::vector<int> m_columnEnd; // one past the last source column of each preview column
    std::vector<quint32> m_sums; // red, green, blue per pixel of preview row m_row
    // Per source column, summed over m_pendingRows rows of preview row m_row: red << 16 | blue,
    // and green << 8 (two 8 bit values summed in one word until a half could overflow).
    std::vector<quint32> m_redBlue;
    std::vector<quint32> m_green;
    int m_pendingRows = 0;
    int m_rowsSummed = 0; // source rows in m_sums
    int m_row = 0;
    QImage m_result;
};
