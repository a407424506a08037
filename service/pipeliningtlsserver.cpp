/*
 * Takes over httplib's per-connection loop for TLS so that every request OpenSSL has already read
 * is answered before the server waits on the socket again. TlsStream wraps the SSL object: reads
 * are served from bytes OpenSSL holds, and writes gather in m_out until FlushBytes is reached or a
 * read would have to wait. process_and_close_socket does the handshake, serves requests up to the
 * keep-alive count, and waits on an idle socket in short polls so it notices a stopped server. At
 * the end it flushes, shuts TLS down and closes the socket.
 */
#include "pipeliningtlsserver.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

// Waits this long at a time, so that a stopped server ends its connections soon.
constexpr int PollSliceMs = 100;
// Written answers are sent at the latest when this much has gathered.
constexpr size_t FlushBytes = 64 * 1024;

// Numeric flags avoid DNS lookups. On failure, ip and port keep whatever the caller had in them.
void AddressOf(const sockaddr_storage &address, socklen_t length, std::string &ip, int &port)
{
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, host, sizeof host,
            service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV)
        == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

class TlsStream : public httplib::Stream
{
public:
    TlsStream(SSL *ssl, socket_t sock, int readTimeoutMs, int writeTimeoutMs)
        : m_ssl(ssl)
        , m_sock(sock)
        , m_readTimeoutMs(readTimeoutMs)
        , m_writeTimeoutMs(writeTimeoutMs)
    { }

    // Whether a request already read waits in the TLS layer.
    bool Buffered() const { return SSL_has_pending(m_ssl) == 1; }

    // Bytes OpenSSL has already decrypted are invisible to poll on the socket, so pending TLS data
    // counts as readable without waiting.
    bool is_readable() const override { return Buffered() || Wait(POLLIN, m_readTimeoutMs); }

    bool is_writable() const override { return Wait(POLLOUT, m_writeTimeoutMs); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (!Buffered()) {
            // Nothing left to read here: what is written must go before waiting for more.
            if (!Flush() || !Wait(POLLIN, m_readTimeoutMs))
                return -1;
        }
        const int n = SSL_read(m_ssl, ptr, int(std::min<size_t>(size, INT32_MAX)));
        return n > 0 ? n : -1;
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        // Writes are gathered and reported as fully written; only a buffer of FlushBytes or more
        // is sent here. A 70 KiB answer flushes at once, while a 1 KiB one waits for the next read
        // or the end of the connection.
        m_out.append(ptr, size);
        if (m_out.size() >= FlushBytes && !Flush())
            return -1;
        return ssize_t(size);
    }

    bool Flush()
    {
        size_t done = 0;
        while (done < m_out.size()) {
            if (!Wait(POLLOUT, m_writeTimeoutMs))
                return false;
            const int n = SSL_write(
                m_ssl, m_out.data() + done, int(std::min<size_t>(m_out.size() - done, INT32_MAX)));
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        // The buffer is emptied only after every byte went out, so a failed flush leaves the
        // unsent answers in m_out.
        m_out.clear();
        return true;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (getpeername(m_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            AddressOf(address, length, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (getsockname(m_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            AddressOf(address, length, ip, port);
    }

    socket_t socket() const override { return m_sock; }

private:
    bool Wait(short events, int timeoutMs) const
    {
        // A poll interrupted by a signal is retried. A timeout, an error or an invalid descriptor
        // all count as not ready.
        pollfd fd { m_sock, events, 0 };
        int result;
        do
            result = poll(&fd, 1, timeoutMs);
        while (result < 0 && errno == EINTR);
        return result > 0 && !(fd.revents & POLLNVAL);
    }

    SSL *m_ssl;
    socket_t m_sock;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
    std::string m_out;
};

int Milliseconds(time_t sec, time_t usec)
{
    // Converts seconds and microseconds to whole milliseconds: 5 s and 250000 us give 5250.
    return int(sec * 1000 + usec / 1000);
}

} // namespace

PipeliningTlsServer::PipeliningTlsServer(const char *certificatePath, const char *keyPath)
    : httplib::SSLServer(certificatePath, keyPath)
{ }

bool PipeliningTlsServer::process_and_close_socket(socket_t sock)
{
    const int readMs = Milliseconds(read_timeout_sec_, read_timeout_usec_);
    const int writeMs = Milliseconds(write_timeout_sec_, write_timeout_usec_);
    timeval receive { read_timeout_sec_, suseconds_t(read_timeout_usec_) };
    timeval send { write_timeout_sec_, suseconds_t(write_timeout_usec_) };
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);

    bool ok = false;
    SSL *ssl = SSL_new(ssl_context());
    if (ssl && SSL_set_fd(ssl, sock) == 1 && SSL_accept(ssl) == 1) {
        TlsStream stream(ssl, sock, readMs, writeMs);
        const auto keepAlive = std::chrono::seconds(keep_alive_timeout_sec_);
        // left is the number of requests this connection may still serve, and process_request is
        // told when it handles the last one. The loop also ends once svr_sock_ becomes invalid.
        size_t left = keep_alive_max_count_;
        while (left > 0 && svr_sock_ != INVALID_SOCKET) {
            // The socket is polled only when OpenSSL holds no pending bytes; otherwise the next
            // pipelined request is handled at once and its answer joins the gathered ones.
            if (!stream.Buffered()) {
                if (!stream.Flush())
                    break;
                // An idle connection: wait for its next request, or for the server to stop.
                const auto start = std::chrono::steady_clock::now();
                pollfd fd { sock, POLLIN, 0 };
                int result = 0;
                while (svr_sock_ != INVALID_SOCKET
                    && std::chrono::steady_clock::now() - start < keepAlive) {
                    // Polls in PollSliceMs slices until the keep-alive time has passed. An
                    // interrupted poll keeps waiting, while data, a hang-up or another error ends
                    // the wait.
                    result = poll(&fd, 1, PollSliceMs);
                    if (result != 0 && !(result < 0 && errno == EINTR))
                        break;
                }
                // A timeout, a stopped server (result still 0) or a poll error closes the
                // connection.
                if (result <= 0)
                    break;
            }
            bool closed = false;
            ok = process_request(
                stream, left == 1, closed, [ssl](httplib::Request &req) { req.ssl = ssl; });
            if (!ok || closed)
                break;
            --left;
        }
        // Gathered answers are sent even after a failed request, and a failed flush makes the
        // result a failure. SSL_shutdown runs only when everything succeeded.
        ok = stream.Flush() && ok;
        if (ok)
            SSL_shutdown(ssl);
    }
    // Empties this thread's OpenSSL error queue so errors from this connection do not surface in
    // later calls on the same thread.
    ERR_clear_error();
    if (ssl)
        SSL_free(ssl);
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return ok;
}
