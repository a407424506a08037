#include "netlinkinterfaces.h"

#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>

NetlinkInterfaces::Outcome NetlinkInterfaces::Apply(const char *data, std::size_t size)
{
    int left = int(size);
    for (auto *header = reinterpret_cast<const nlmsghdr *>(data); left > 0;
         header = NLMSG_NEXT(header, left)) {
        if (!NLMSG_OK(header, left))
            return Outcome::Malformed;
        const std::size_t payload = header->nlmsg_len - NLMSG_LENGTH(0);
        switch (header->nlmsg_type) {
        case NLMSG_DONE:
        case NLMSG_ERROR:
            return Outcome::Done;
        case RTM_NEWLINK:
        case RTM_DELLINK:
            if (payload < sizeof(ifinfomsg))
                return Outcome::Malformed;
            ApplyLink(header->nlmsg_type, NLMSG_DATA(header));
            break;
        case RTM_NEWADDR:
        case RTM_DELADDR:
            if (payload < sizeof(ifaddrmsg))
                return Outcome::Malformed;
            ApplyAddress(header->nlmsg_type, NLMSG_DATA(header), payload);
            break;
        default:
            break;
        }
    }
    return Outcome::More;
}

void NetlinkInterfaces::ApplyLink(int type, const void *payload)
{
    const auto *info = static_cast<const ifinfomsg *>(payload);
    // A bridge tells its ports' membership in this family; the interfaces stay.
    if (info->ifi_family == AF_BRIDGE)
        return;
    if (type == RTM_DELLINK) {
        m_flags.erase(info->ifi_index);
        m_addresses.erase(info->ifi_index);
    } else {
        m_flags[info->ifi_index] = info->ifi_flags;
    }
}

void NetlinkInterfaces::ApplyAddress(int type, const void *payload, std::size_t size)
{
    const auto *info = static_cast<const ifaddrmsg *>(payload);
    // IFA_LOCAL is the interface's own address where IFA_ADDRESS is a point-to-point peer.
    QByteArray address;
    QByteArray local;
    int left = int(size - NLMSG_ALIGN(sizeof(ifaddrmsg)));
    for (auto *attribute = IFA_RTA(info); left > 0 && RTA_OK(attribute, left);
         attribute = RTA_NEXT(attribute, left)) {
        const QByteArray value(
            static_cast<const char *>(RTA_DATA(attribute)), int(RTA_PAYLOAD(attribute)));
        if (attribute->rta_type == IFA_ADDRESS)
            address = value;
        else if (attribute->rta_type == IFA_LOCAL)
            local = value;
    }
    const QByteArray own = local.isEmpty() ? address : local;
    if (own.isEmpty())
        return;
    QByteArray key;
    key.append(char(info->ifa_family)).append(char(info->ifa_prefixlen)).append(own);
    const int index = int(info->ifa_index);
    if (type == RTM_NEWADDR) {
        m_addresses[index].insert(key);
        return;
    }
    const auto found = m_addresses.find(index);
    if (found == m_addresses.end())
        return;
    found->second.erase(key);
    if (found->second.empty())
        m_addresses.erase(found);
}

bool NetlinkInterfaces::IsOnline() const
{
    for (const auto &[index, addresses] : m_addresses) {
        const auto link = m_flags.find(index);
        if (!addresses.empty() && link != m_flags.end() && (link->second & IFF_UP)
            && !(link->second & IFF_LOOPBACK))
            return true;
    }
    return false;
}

void NetlinkInterfaces::Clear()
{
    m_flags.clear();
    m_addresses.clear();
}
