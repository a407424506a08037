#pragma once

#include <httplib.h>

// An HTTPS server whose connections take pipelined requests: the next request is looked for in
// what the TLS layer has already read before waiting on the socket, so requests that arrive
// together in one record are all answered. Answers are written once no further request is
// waiting, so a batch of answers leaves together.
class PipeliningTlsServer : public httplib::SSLServer
{
public:
    PipeliningTlsServer(const char *certificatePath, const char *keyPath);

private:
    bool process_and_close_socket(socket_t sock) override;
};
