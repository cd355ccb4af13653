#pragma once
// An https server on 127.0.0.1 (ephemeral port, own thread) with a fresh
// self-signed certificate that no client trusts. Every path answers 200
// "secret"; handled() counts requests that got through, which a client that
// checks certificates never makes.
#include "tests/support/SelfSignedCert.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
} // namespace httplib

namespace svtest {

class TestTlsServer {
public:
    TestTlsServer();
    ~TestTlsServer();
    TestTlsServer(const TestTlsServer&) = delete;
    TestTlsServer& operator=(const TestTlsServer&) = delete;

    bool valid() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url(const std::string& path) const;
    std::size_t handled() const { return handled_.load(); }

private:
    SelfSignedCert cert_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<std::size_t> handled_{0};
};

} // namespace svtest
