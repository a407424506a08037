#pragma once

#include "networkwatcher.h"

// Online or offline as the test sets it.
class FakeNetworkWatcher : public NetworkWatcher
{
    Q_OBJECT

public:
    explicit FakeNetworkWatcher(bool online = true) { SetOnline(online); }

    void Set(bool online) { SetOnline(online); }
};
