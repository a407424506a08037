#pragma once

#include "netlinkinterfaces.h"
#include "networkwatcher.h"

class QSocketNotifier;

// Follows the kernel's link and address notifications on a route netlink socket; reads only
// when one arrives. Starts from a dump of the interfaces and their addresses, and dumps again
// when the kernel dropped notifications.
class LinuxNetworkWatcher : public NetworkWatcher
{
    Q_OBJECT

public:
    LinuxNetworkWatcher();
    ~LinuxNetworkWatcher() override;

private:
    void Watch();
    void Read();
    bool Dump();

    int m_socket = -1;
    QSocketNotifier *m_notifier = nullptr;
    NetlinkInterfaces m_interfaces;
};
