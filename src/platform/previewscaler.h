#pragma once

#include <QImage>

#include <vector>

// A small copy of a large picture made band by band as the rows arrive: each preview pixel is
// the mean of the source pixels it covers.
class PreviewScaler
{
public:
    // The preview fits `box` with the source's aspect ratio, never larger than the source.
    PreviewScaler(const QSize &source, const QSize &box);

    // Rows of the source starting at line `top` (RGB32 or ARGB32; alpha is ignored).
    void AddRows(const QImage &rows, int top);
    QImage Result() const;

    static QSize PreviewSize(const QSize &source, const QSize &box);

private:
    QSize m_source;
    QSize m_target;
    std::vector<int> m_columnEnd; // one past the last source column of each preview column
    std::vector<quint32> m_sums; // red, green, blue, count per preview pixel
};
