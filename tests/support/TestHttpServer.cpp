#include "tests/support/TestHttpServer.h"

#include "rt/data/Text.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace svtest {

namespace {

// Runs connections on a pool and counts them: httplib queues one task per
// accepted connection.
class CountingPool final : public httplib::TaskQueue {
public:
    CountingPool(std::size_t threads, std::shared_ptr<std::atomic<std::size_t>> counter)
        : pool_(threads), counter_(std::move(counter)) {}
    void enqueue(std::function<void()> fn) override {
        counter_->fetch_add(1);
        pool_.enqueue(std::move(fn));
    }
    void shutdown() override { pool_.shutdown(); }

private:
    httplib::ThreadPool pool_;
    std::shared_ptr<std::atomic<std::size_t>> counter_;
};

std::multimap<std::string, std::string> parsedFields(const std::string& text) {
    httplib::Params params;
    httplib::detail::parse_query_text(text, params);
    return {params.begin(), params.end()};
}

// The server library listens with a backlog of 5, so a burst of new
// connections loses SYNs and waits a second for the retry. Find the listening
// socket on that port and listen again with a longer queue.
void enlargeBacklog(int port) {
    for (int fd = 0; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t optLen = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) != 0 || !listening) continue;
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET) continue;
        if (ntohs(addr.sin_port) == port) {
            ::listen(fd, SOMAXCONN);
            return;
        }
    }
}

} // namespace

std::string RecordedRequest::header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

TestHttpServer::TestHttpServer()
    : server_(std::make_unique<httplib::Server>()),
      connections_(std::make_shared<std::atomic<std::size_t>>(0)) {
    auto counter = connections_;
    // httplib takes ownership of the queue it is handed.
    server_->new_task_queue = [counter] { return new CountingPool(48, counter); };
    server_->set_keep_alive_max_count(1000000);
    server_->set_keep_alive_timeout(30);
    // Headers and body go out in separate writes; without this each reply waits on a delayed ACK.
    server_->set_tcp_nodelay(true);
    // Every path of every method, after the body has been read.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Delete(".*", handler);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
    enlargeBacklog(port_);
    // The socket listens from here on; connections wait in the backlog until accepted.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a server that is running, so wait for it.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::reply(const std::string& path, CannedReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = std::move(reply);
}

std::vector<RecordedRequest> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recorded_;
}

std::size_t TestHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recorded_.size();
}

void TestHttpServer::pause(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void TestHttpServer::handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    if (auto q = req.target.find('?'); q != std::string::npos) rec.query = req.target.substr(q + 1);
    for (const auto& [name, value] : req.headers) rec.headers.emplace(rt::toLower(name), value);
    rec.body = req.body;
    rec.queryFields = parsedFields(rec.query);
    if (rt::toLower(req.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0)
        rec.form = parsedFields(req.body);

    CannedReply canned;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        recorded_.push_back(std::move(rec));
        if (auto it = replies_.find(req.path); it != replies_.end()) {
            canned = it->second;
            known = true;
        }
    }
    if (!known) {
        res.status = 404;
        res.set_content("no such path", "text/plain");
        return;
    }
    if (canned.delayMs > 0) pause(canned.delayMs);
    res.status = canned.status;
    if (!canned.location.empty()) res.set_header("Location", canned.location);
    if (canned.cutHalfway) {
        auto body = std::make_shared<std::string>(canned.body);
        res.set_content_provider(body->size(), canned.contentType,
                                 [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     std::size_t half = body->size() / 2;
                                     if (offset < half) sink.write(body->data() + offset, half - offset);
                                     // Refusing to go on makes the server drop the connection.
                                     return offset < half;
                                 });
        return;
    }
    res.set_content(canned.body, canned.contentType);
}

int TestHttpServer::unusedPort() {
    // Bound but never listening, then closed: connecting there is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

} // namespace svtest
