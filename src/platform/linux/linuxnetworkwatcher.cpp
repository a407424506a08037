#include "linuxnetworkwatcher.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcNetwork, "kw.platform.network")

// Large enough for any one datagram of a route netlink socket.
constexpr std::size_t ReadSize = 64 * 1024;

int OpenSocket(unsigned groups, bool blocking)
{
    const int fd = ::socket(
        AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = groups;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Asks for every link or every address and applies the answer up to its end.
bool DumpInto(int fd, int type, NetlinkInterfaces &interfaces)
{
    struct
    {
        nlmsghdr header;
        rtgenmsg message;
    } request {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.message.rtgen_family = AF_UNSPEC;
    if (::send(fd, &request, request.header.nlmsg_len, 0) < 0)
        return false;
    std::vector<char> buffer(ReadSize);
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        switch (interfaces.Apply(buffer.data(), std::size_t(n))) {
        case NetlinkInterfaces::Outcome::More:
            break;
        case NetlinkInterfaces::Outcome::Done:
            return true;
        case NetlinkInterfaces::Outcome::Malformed:
            return false;
        }
    }
}

} // namespace

std::unique_ptr<NetworkWatcher> NetworkWatcher::Create()
{
    return std::make_unique<LinuxNetworkWatcher>();
}

LinuxNetworkWatcher::LinuxNetworkWatcher()
{
    // Subscribed before the dump, so that no change falls between the two; a change told
    // again after the dump only repeats what the dump showed.
    m_socket = OpenSocket(RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR, false);
    if (m_socket < 0)
        qCWarning(lcNetwork) << "Cannot follow the network interfaces:" << strerror(errno);
    Dump();
    // Made on the thread the watcher lives on by then.
    if (m_socket >= 0)
        QMetaObject::invokeMethod(this, &LinuxNetworkWatcher::Watch, Qt::QueuedConnection);
}

LinuxNetworkWatcher::~LinuxNetworkWatcher()
{
    delete m_notifier;
    if (m_socket >= 0)
        ::close(m_socket);
}

void LinuxNetworkWatcher::Watch()
{
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LinuxNetworkWatcher::Read);
    Read();
}

bool LinuxNetworkWatcher::Dump()
{
    const int fd = OpenSocket(0, true);
    bool done = false;
    if (fd >= 0) {
        timeval timeout { 2, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        NetlinkInterfaces interfaces;
        done = DumpInto(fd, RTM_GETLINK, interfaces) && DumpInto(fd, RTM_GETADDR, interfaces);
        if (done)
            m_interfaces = interfaces;
        ::close(fd);
    }
    if (!done)
        qCWarning(lcNetwork) << "Cannot list the network interfaces:" << strerror(errno);
    SetOnline(m_interfaces.IsOnline());
    return done;
}

void LinuxNetworkWatcher::Read()
{
    std::vector<char> buffer(ReadSize);
    bool lost = false;
    for (;;) {
        const ssize_t n = ::recv(m_socket, buffer.data(), buffer.size(), MSG_TRUNC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == ENOBUFS) {
            lost = true; // the kernel dropped notifications
            continue;
        }
        if (n <= 0)
            break;
        if (std::size_t(n) > buffer.size()
            || m_interfaces.Apply(buffer.data(), std::size_t(n))
                == NetlinkInterfaces::Outcome::Malformed)
            lost = true;
    }
    if (lost) {
        qCDebug(lcNetwork) << "Network notifications were lost; listing the interfaces again";
        Dump();
        return;
    }
    SetOnline(m_interfaces.IsOnline());
}
