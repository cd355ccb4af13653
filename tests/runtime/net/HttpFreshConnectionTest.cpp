// A request on a fresh connection whose answer is lost (the peer reads it
// and closes the connection without a byte) is sent once and ends with an
// I/O error, even when a kept-alive connection to the same peer was there
// to be reused.
#include "tests/runtime/net/HttpFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A peer that answers "/warm" and keeps the connection alive, and reads
// any other request to its end and closes the connection unanswered.
class LosingPeer {
public:
    LosingPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, 16) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        accepter_ = std::thread([this] { acceptLoop(); });
    }
    ~LosingPeer() {
        stop_ = true;
        if (accepter_.joinable()) accepter_.join();
        std::lock_guard lock(mutex_);
        for (auto& t : conns_) t.join();
        ::close(listen_);
    }
    int port() const { return port_; }
    int lost() const { return lost_; }

private:
    void acceptLoop() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            conns_.emplace_back([this, fd] { serve(fd); });
        }
    }
    // One request's text, or "" when the connection ended or the peer stops.
    std::string readRequest(int fd, std::string& in) {
        for (;;) {
            auto end = in.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::size_t body = 0;
                auto at = in.find("Content-Length: ");
                if (at != std::string::npos && at < end) body = std::stoul(in.substr(at + 16));
                if (in.size() >= end + 4 + body) {
                    std::string r = in.substr(0, end + 4 + body);
                    in.erase(0, r.size());
                    return r;
                }
            }
            pollfd p{fd, POLLIN, 0};
            if (stop_) return {};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[4096];
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) return {};
            in.append(buf, std::size_t(n));
        }
    }
    void serve(int fd) {
        std::string in;
        for (std::string r; !(r = readRequest(fd, in)).empty();) {
            if (r.find(" /warm ") != std::string::npos) {
                static const char ok[] = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1";
                if (::send(fd, ok, sizeof ok - 1, MSG_NOSIGNAL) < 0) break;
                continue;
            }
            ++lost_;
            break;
        }
        ::close(fd);
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> lost_{0};
    std::thread accepter_;
    std::mutex mutex_;
    std::vector<std::thread> conns_;
};

TEST(HttpFreshConnection, ARequestWhoseAnswerIsLostIsSentOnce) {
    LosingPeer peer;
    ASSERT_GT(peer.port(), 0);
    rt::Loop loop{std::make_shared<rt::RealClock>()};
    rt::HttpClient client{loop};
    std::string base = "http://127.0.0.1:" + std::to_string(peer.port());
    // A connection kept alive, which the next request could go on.
    EventTrace warm;
    auto w = traced(std::make_shared<rt::HttpRequest>(base + "/warm"), warm);
    ASSERT_TRUE(client.start(w).ok);
    ASSERT_TRUE(loop.runUntil([&] { return warm.finished(); }, 5000));
    ASSERT_EQ(warm.events.back(), "complete");

    EventTrace buy;
    auto b = traced(std::make_shared<rt::HttpRequest>(base + "/buy", rt::HttpMethod::Post), buy);
    b->setForm(rt::FormFields().add("itemid", 7));
    b->setFreshConnection(true);
    ASSERT_TRUE(client.start(b).ok);
    ASSERT_TRUE(loop.runUntil([&] { return buy.finished(); }, 5000));
    EXPECT_EQ(buy.events, (std::vector<std::string>{"error"}));
    loop.runUntil([] { return false; }, 200);
    EXPECT_EQ(peer.lost(), 1) << "sent once";
}

} // namespace
