#pragma once

#include "storagetestdata.h"

#include <QRandomGenerator>

namespace storagetest {

// A capture for the crash test: a few dozen kilobytes that do not compress, so that writing it
// takes long enough to be interrupted anywhere.
inline SCREENSHOT_INFO CrashShot(int seed)
{
    SCREENSHOT_INFO info = Shot(QStringLiteral("crash %1").arg(seed), seed);
    QRandomGenerator random { quint32(seed) };
    QString noise;
    noise.reserve(40000);
    for (int i = 0; i < 40000; ++i)
        noise += QChar('a' + int(random.bounded(26)));
    info.pngBytes = Png(seed, noise);
    return info;
}

} // namespace storagetest
