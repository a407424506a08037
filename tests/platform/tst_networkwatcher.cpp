/*
 * Tests online detection in three ways: NetlinkInterfaces fed hand-built route netlink datagrams,
 * the platform NetworkWatcher checked against QNetworkInterface and against live changes in a
 * private network namespace, and the replaceable shared watcher. The helpers build messages byte
 * by byte with the kernel's alignment macros, so rows can send links and addresses in any order,
 * several per datagram, or cut short. By the rows, online means a non-loopback link that is up has
 * at least one address. Apply returns More while a dump goes on, Done at its end or on an error
 * message, and Malformed when a message does not fit.
 */
#include "fake/fakenetworkwatcher.h"
#include "linux/netlinkinterfaces.h"
#include "networkwatcher.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

namespace {

using Attributes = QList<QPair<int, QByteArray>>;

// One route netlink message: header, fixed part, attributes.
QByteArray Message(int type, const void *fixed, int fixedSize, const Attributes &attributes = {})
{
    QByteArray body(static_cast<const char *>(fixed), fixedSize);
    // The fixed part is padded to netlink alignment before the first attribute.
    body.resize(int(NLMSG_ALIGN(body.size())));
    for (const auto &[kind, value] : attributes) {
        rtattr attribute {};
        attribute.rta_type = kind;
        // rta_len counts header and value but not padding, which is appended after; a 4-byte IPv4
        // value gives 8 and a 16-byte IPv6 value 20.
        attribute.rta_len = RTA_LENGTH(value.size());
        body.append(reinterpret_cast<const char *>(&attribute), sizeof attribute);
        body.append(value);
        body.resize(int(body.size() + RTA_ALIGN(value.size()) - value.size()));
    }
    nlmsghdr header {};
    // nlmsg_len is the header plus the already padded body.
    header.nlmsg_len = NLMSG_LENGTH(body.size());
    header.nlmsg_type = type;
    QByteArray message(reinterpret_cast<const char *>(&header), sizeof header);
    message.resize(int(NLMSG_HDRLEN));
    return message + body;
}

QByteArray Link(int type, int index, unsigned flags, unsigned char family = AF_UNSPEC)
{
    ifinfomsg info {};
    info.ifi_family = family;
    info.ifi_index = index;
    info.ifi_flags = flags;
    return Message(type, &info, sizeof info);
}

QByteArray Ip(const char *text)
{
    // A colon marks IPv6, returning 16 bytes; otherwise 4.
    unsigned char bytes[16];
    const bool v6 = strchr(text, ':');
    inet_pton(v6 ? AF_INET6 : AF_INET, text, bytes);
    return QByteArray(reinterpret_cast<const char *>(bytes), v6 ? 16 : 4);
}

// An address; for a point-to-point link also its peer.
QByteArray Address(int type, int index, const char *address, const char *peer = nullptr)
{
    ifaddrmsg info {};
    info.ifa_family = strchr(address, ':') ? AF_INET6 : AF_INET;
    // Prefix lengths are fixed; no row varies them.
    info.ifa_prefixlen = info.ifa_family == AF_INET6 ? 64 : 24;
    info.ifa_index = index;
    Attributes attributes;
    // As the kernel reports point-to-point addresses: the peer in IFA_ADDRESS, the local address
    // in IFA_LOCAL.
    if (peer)
        attributes = { { IFA_ADDRESS, Ip(peer) }, { IFA_LOCAL, Ip(address) } };
    else
        attributes = { { IFA_ADDRESS, Ip(address) } };
    return Message(type, &info, sizeof info, attributes);
}

// A message whose fixed part is a single zero int, used for NLMSG_DONE, NLMSG_ERROR and a type the
// parser skips.
QByteArray Control(int type)
{
    const int status = 0;
    return Message(type, &status, sizeof status);
}

// Up needs both flags; a link with flags 0 is down.
const unsigned Up = IFF_UP | IFF_RUNNING;

} // namespace

Q_DECLARE_METATYPE(NetlinkInterfaces::Outcome)

class TestNetworkWatcher : public QObject
{
    Q_OBJECT

private slots:
    void online_data();
    void online();
    void outcome_data();
    void outcome();
    void realInterfaces();
    void liveChanges();
    void sharedWatcherIsReplaceable();
};

void TestNetworkWatcher::online_data()
{
    QTest::addColumn<QByteArrayList>("datagrams");
    QTest::addColumn<bool>("online");

    const QByteArray eth = Link(RTM_NEWLINK, 2, Up);
    const QByteArray v4 = Address(RTM_NEWADDR, 2, "192.0.2.2");
    QTest::newRow("nothing") << QByteArrayList() << false;
    // A loopback link never makes the host online, even with an address.
    QTest::newRow("loopback with an address") << QByteArrayList {
        Link(RTM_NEWLINK, 1, Up | IFF_LOOPBACK), Address(RTM_NEWADDR, 1, "127.0.0.1")
    } << false;
    QTest::newRow("up with IPv4") << QByteArrayList { eth, v4 } << true;
    // An IPv6 link-local address alone counts.
    QTest::newRow("up with IPv6 link-local only")
        << QByteArrayList { eth, Address(RTM_NEWADDR, 2, "fe80::1") } << true;
    QTest::newRow("up without an address") << QByteArrayList { eth } << false;
    QTest::newRow("down with an address")
        << QByteArrayList { Link(RTM_NEWLINK, 2, 0), v4 } << false;
    // Order does not matter: an address seen before its link counts once the link arrives.
    QTest::newRow("address before its link") << QByteArrayList { v4, eth } << true;
    QTest::newRow("address on another link")
        << QByteArrayList { eth, Address(RTM_NEWADDR, 3, "192.0.2.3") } << false;
    QTest::newRow("taken down") << QByteArrayList { eth, v4, Link(RTM_NEWLINK, 2, 0) } << false;
    QTest::newRow("address removed")
        << QByteArrayList { eth, v4, Address(RTM_DELADDR, 2, "192.0.2.2") } << false;
    QTest::newRow("one of two addresses removed") << QByteArrayList { eth, v4,
        Address(RTM_NEWADDR, 2, "fd00::2"), Address(RTM_DELADDR, 2, "192.0.2.2") }
                                                  << true;
    // Deleting a link also drops its addresses, so the link coming back alone is offline.
    QTest::newRow("link removed") << QByteArrayList { eth, v4, Link(RTM_DELLINK, 2, Up) } << false;
    QTest::newRow("link back without its addresses")
        << QByteArrayList { eth, v4, Link(RTM_DELLINK, 2, Up), eth } << false;
    // A DELLINK with AF_BRIDGE only ends bridge membership; the link and its address stay.
    QTest::newRow("bridge port leaves its bridge")
        << QByteArrayList { eth, v4, Link(RTM_DELLINK, 2, Up, AF_BRIDGE) } << true;
    // The deletion matches the point-to-point address by its local and peer parts.
    QTest::newRow("point-to-point address removed")
        << QByteArrayList { eth, Address(RTM_NEWADDR, 2, "10.0.0.1", "10.0.0.2"),
               Address(RTM_DELADDR, 2, "10.0.0.1", "10.0.0.2") }
        << false;
    QTest::newRow("several messages in one datagram") << QByteArrayList { eth + v4 } << true;
}

void TestNetworkWatcher::online()
{
    QFETCH(QByteArrayList, datagrams);
    QFETCH(bool, online);
    NetlinkInterfaces interfaces;
    // No datagram here ends a dump, so each must report More.
    for (const QByteArray &datagram : datagrams)
        QCOMPARE(interfaces.Apply(datagram.constData(), std::size_t(datagram.size())),
            NetlinkInterfaces::Outcome::More);
    QCOMPARE(interfaces.IsOnline(), online);
    // Clear forgets every link and address.
    interfaces.Clear();
    QVERIFY(!interfaces.IsOnline());
}

void TestNetworkWatcher::outcome_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<NetlinkInterfaces::Outcome>("outcome");
    QTest::addColumn<bool>("online");

    const QByteArray eth = Link(RTM_NEWLINK, 2, Up);
    const QByteArray v4 = Address(RTM_NEWADDR, 2, "192.0.2.2");
    QTest::newRow("dump goes on") << eth + v4 << NetlinkInterfaces::Outcome::More << true;
    QTest::newRow("dump ends") << eth + v4 + Control(NLMSG_DONE) << NetlinkInterfaces::Outcome::Done
                               << true;
    // Processing stops at the error, so the address after it is never applied.
    QTest::newRow("dump fails") << eth + Control(NLMSG_ERROR) + v4
                                << NetlinkInterfaces::Outcome::Done << false;
    // Dropping 4 bytes leaves nlmsg_len longer than the data; the link before it arrives, but
    // without an address it is offline.
    QTest::newRow("message cut short")
        << eth + v4.left(v4.size() - 4) << NetlinkInterfaces::Outcome::Malformed << false;
    // A link message with no ifinfomsg makes the whole datagram malformed, and what follows is not
    // used.
    QTest::newRow("link message without its fixed part")
        << Message(RTM_NEWLINK, "", 0) + eth + v4 << NetlinkInterfaces::Outcome::Malformed << false;
    // Route messages are skipped and the rest still applies.
    QTest::newRow("other message types")
        << Control(RTM_NEWROUTE) + eth + v4 << NetlinkInterfaces::Outcome::More << true;
}

void TestNetworkWatcher::outcome()
{
    QFETCH(QByteArray, datagram);
    QFETCH(NetlinkInterfaces::Outcome, outcome);
    QFETCH(bool, online);
    NetlinkInterfaces interfaces;
    QCOMPARE(interfaces.Apply(datagram.constData(), std::size_t(datagram.size())), outcome);
    QCOMPARE(interfaces.IsOnline(), online);
}

// The same answer as the network library gives from its own list of interfaces.
void TestNetworkWatcher::realInterfaces()
{
    bool expected = false;
    // The expectation uses the same rule: up, not loopback, at least one address.
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
        if ((interface.flags() & QNetworkInterface::IsUp)
            && !(interface.flags() & QNetworkInterface::IsLoopBack)
            && !interface.addressEntries().isEmpty())
            expected = true;
    const std::unique_ptr<NetworkWatcher> watcher = NetworkWatcher::Create();
    QCOMPARE(watcher->IsOnline(), expected);
}

// In a network namespace of its own (the test runs itself under unshare), interfaces come and
// go and the watcher tells each change.
void TestNetworkWatcher::liveChanges()
{
    // Parent side: checks unshare works, then reruns this binary with only this slot inside a new
    // user and network namespace; exit code 77 from the child becomes a skip.
    if (qEnvironmentVariableIsEmpty("KW_NETNS_CHILD")) {
        if (QProcess::execute("unshare", { "-rn", "true" }) != 0)
            QSKIP("no network namespace of our own here (unshare -rn)");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KW_NETNS_CHILD", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start("unshare", { "-rn", QCoreApplication::applicationFilePath(), "liveChanges" });
        QVERIFY(child.waitForFinished(60000));
        if (child.exitCode() == 77)
            QSKIP("no interfaces can be made in our own network namespace (ip)");
        QCOMPARE(child.exitCode(), 0);
        return;
    }
    // Arguments are split on single spaces, with no quoting.
    const auto ip = [](const QString &arguments) {
        return QProcess::execute("ip", arguments.split(' ')) == 0;
    };
    // No IPv6 link-local addresses: they would come on their own some time after a link is up.
    if (!ip("link set lo up") || !ip("link add kw0 type veth peer name kw1")
        || !ip("link set kw0 addrgenmode none") || !ip("link set kw1 addrgenmode none"))
        exit(77);
    // Made after the veth pair exists but before it is up, so the first answer is offline.
    const std::unique_ptr<NetworkWatcher> watcher = NetworkWatcher::Create();
    QSignalSpy changed(watcher.get(), &NetworkWatcher::OnlineChanged);
    QVERIFY(!watcher->IsOnline());

    // Both ends of the veth pair are brought up, then kw0 gets an address.
    QVERIFY(ip("link set kw1 up") && ip("link set kw0 up"));
    QVERIFY(ip("address add 192.0.2.9/24 dev kw0"));
    QTRY_VERIFY(watcher->IsOnline());
    // Several kernel events lead to one signal for the single change.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.takeFirst().at(0).toBool(), true);

    QVERIFY(ip("address flush dev kw0") && ip("address flush dev kw1"));
    QTRY_VERIFY(!watcher->IsOnline());
    QVERIFY(ip("address add 192.0.2.9/24 dev kw0"));
    QTRY_VERIFY(watcher->IsOnline());
    QVERIFY(ip("link set kw0 down") && ip("link set kw1 down"));
    QTRY_VERIFY(!watcher->IsOnline());
    // The IPv4 address survives the link going down, so bringing kw0 up alone goes online again.
    QVERIFY(ip("link set kw0 up"));
    QTRY_VERIFY(watcher->IsOnline());
    // Deleting one end of a veth pair removes both.
    QVERIFY(ip("link delete kw0"));
    QTRY_VERIFY(!watcher->IsOnline());
    // Offline, online, offline, online, offline: five signals after the first was taken.
    QCOMPARE(changed.count(), 5); // after the first
}

void TestNetworkWatcher::sharedWatcherIsReplaceable()
{
    // The first call makes the platform watcher; later calls return the same one.
    NetworkWatcher *platform = NetworkWatcher::Shared();
    QCOMPARE(NetworkWatcher::Shared(), platform); // made once
    FakeNetworkWatcher fake(false);
    // The fake replaces the shared watcher; SetShared(nullptr) below restores the platform one
    // before the fake leaves scope.
    NetworkWatcher::SetShared(&fake);
    QCOMPARE(NetworkWatcher::Shared(), &fake);
    QSignalSpy changed(&fake, &NetworkWatcher::OnlineChanged);
    fake.Set(false);
    fake.Set(true);
    fake.Set(true);
    // Set(false) on a fake already offline and the repeated Set(true) change nothing, so only one
    // signal.
    QCOMPARE(changed.count(), 1);
    QVERIFY(NetworkWatcher::Shared()->IsOnline());
    NetworkWatcher::SetShared(nullptr);
    QCOMPARE(NetworkWatcher::Shared(), platform);
}

QTEST_GUILESS_MAIN(TestNetworkWatcher)
#include "tst_networkwatcher.moc"
