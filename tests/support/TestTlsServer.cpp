/*
 * Serves HTTPS from its own thread; a failed setup starts no thread and leaves valid() false.
 */
#include "tests/support/TestTlsServer.h"

#include <httplib.h>

#include <chrono>

namespace svtest {

// cert_ is declared before server_, so the certificate and key exist when the server takes them.
TestTlsServer::TestTlsServer() : server_(std::make_unique<httplib::SSLServer>(cert_.certificate(), cert_.key())) {
    if (!server_->is_valid()) return;
    server_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
        handled_.fetch_add(1);
        res.set_content("secret", "text/plain");
        // Handled ends routing here, so no paths need registering.
        return httplib::Server::HandlerResponse::Handled;
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a server that is running, so wait for it.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestTlsServer::~TestTlsServer() {
    server_->stop();
    // The thread is not joinable when the constructor returned early.
    if (thread_.joinable()) thread_.join();
}

std::string TestTlsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

} // namespace svtest
