#pragma once

#include <QtGlobal>

namespace kwtest {

// A TCP port on 127.0.0.1 that was free a moment ago.
quint16 FreePort();

// Waits until something accepts connections on 127.0.0.1:port (or the timeout passes).
bool WaitForPort(quint16 port, int timeoutMs);

} // namespace kwtest
