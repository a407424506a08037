#pragma once

#include <QByteArray>

#include <cstddef>
#include <map>
#include <set>

// The interfaces and addresses as route netlink messages tell them (link and address dumps
// and their change notifications), and whether any of them makes the machine online.
class NetlinkInterfaces
{
public:
    enum class Outcome {
        More, // applied; a dump goes on
        Done, // applied up to the end of a dump (or its error)
        Malformed, // applied up to a broken message; the rest is dropped
    };

    // Applies the messages of one datagram in order.
    Outcome Apply(const char *data, std::size_t size);
    // Some interface other than loopback is up and has an address.
    bool IsOnline() const;
    void Clear();

private:
    void ApplyLink(int type, const void *payload);
    void ApplyAddress(int type, const void *payload, std::size_t size);

    std::map<int, unsigned> m_flags; // IFF_* by interface index
    std::map<int, std::set<QByteArray>> m_addresses; // by interface index
};
