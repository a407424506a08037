#include "soundserver.h"

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

bool SoundServerAvailable()
{
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    // PulseAudio and PipeWire's PulseAudio service listen on the same socket.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/pulse/native")).exists();
}
