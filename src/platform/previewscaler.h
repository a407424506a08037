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

    // Rows of the source starting at line `top`, in order top to bottom (RGB32 or ARGB32; alpha
    // is ignored). Rows of preview rows already written are ignored.
    void AddRows(const QImage &rows, int top);
    // The preview; rows no source row reached are black.
    QImage Result();

    static QSize PreviewSize(const QSize &source, const QSize &box);

private:
    // Writes preview row m_row from the sums and starts the next one.
    void FinishRow();

    QSize m_source;
    QSize m_target;
    std::vector<int> m_columnEnd; // one past the last source column of each preview column
    std::vector<quint32> m_sums; // red, green, blue, count per pixel of preview row m_row
    int m_row = 0;
    QImage m_result;
};
