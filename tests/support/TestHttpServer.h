#pragma once
// A loopback HTTP server for tests: 127.0.0.1 on an ephemeral port, served
// from its own threads. Each path answers with a canned reply (status, body,
// content type, a delay, or a body cut off halfway), and every request is
// recorded with what it carried. It also counts the TCP connections it
// accepted, so keep-alive can be checked.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace svtest {

struct CannedReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    int delayMs = 0;
    // Sends the headers (with the full Content-Length) and half the body,
    // then closes the connection.
    bool cutHalfway = false;
    // Sent as a Location header when not empty.
    std::string location;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query; // the raw text after '?', "" when none
    std::multimap<std::string, std::string> headers; // names in lower case
    std::string body;
    std::multimap<std::string, std::string> queryFields;
    // The body decoded as form fields when it was sent as a form.
    std::multimap<std::string, std::string> form;

    std::string header(const std::string& lowerName) const;
};

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path) const;

    // The reply for a path (without the query). Unknown paths answer 404 "no such path".
    void reply(const std::string& path, CannedReply reply);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    std::size_t connectionsAccepted() const { return connections_->load(); }

    // A loopback port with nothing listening (for refused connections).
    static int unusedPort();

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    // Waits up to ms, cut short when the server stops.
    void pause(int ms);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::shared_ptr<std::atomic<std::size_t>> connections_;

    mutable std::mutex mutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    std::map<std::string, CannedReply> replies_;
    std::vector<RecordedRequest> recorded_;
};

} // namespace svtest
