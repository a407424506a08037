#pragma once

#include "wlconnection.h"

#include <QImage>
#include <QString>

// One picture of one output through the compositor's screencopy protocol, copied into a shared
// memory buffer of our own.
class WlOutputGrab
{
public:
    // The output's picture (in its own pixels); a null image, and the reason in `error`, when
    // the compositor cannot give one.
    static QImage Grab(
        WlConnection &connection, const WlConnection::Output &output, QString *error);

    // The toolkit's layout of a shared memory pixel format; Invalid for those we do not read.
    static QImage::Format ImageFormat(quint32 shmFormat);
};
