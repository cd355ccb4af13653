#pragma once
// The HTTP server's front: the library parses, routes and answers, but no
// connection holds a worker while it is idle or still sending its request.
//
// One thread waits on every open connection (epoll) and reads what arrives.
// Only a request that is complete in memory goes to a worker, which answers
// it and hands the connection back. An idle keep-alive connection is closed
// after `idleMs`, a request not complete `requestMs` after its first byte
// (a slow sender) is dropped: neither ever takes a worker from the others.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace svs {

struct FrontLimits {
    int threads = 32;                  // workers answering complete requests
    int idleMs = 5000;                 // an idle keep-alive connection is closed after this
    int requestMs = 5000;              // a request must be complete this long after its first byte
    std::size_t headerMax = 16 * 1024; // request line and headers
    std::size_t bodyMax = 4 * 1024 * 1024;
    int writeTimeoutMs = 10000; // a reply the peer does not take in this long is dropped
    int keepAliveMax = 1000;    // requests per connection
};

class HttpFront : public httplib::Server {
public:
    explicit HttpFront(FrontLimits limits);
    ~HttpFront() override;
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Closes every connection and stops the threads; call after stop().
    void shutdown();

    // Called by a handler: the reply to the request this thread is
    // answering is never sent, and its connection closes without an answer
    // (a reply lost on the way). Does nothing outside a handler.
    static void dropReply();

    // Where a request ends in `in`: its length when complete, 0 while more
    // must come, or -1 too large / -2 malformed. Sets `expectContinue` when
    // the headers are complete, ask for "100 Continue" and the body is not.
    static long requestLength(const std::string& in, const FrontLimits& limits, bool& expectContinue);

private:
    struct Conn;
    bool process_and_close_socket(socket_t sock) override;

    void reactorLoop();
    void onReadable(const std::shared_ptr<Conn>& conn);
    void serve(const std::shared_ptr<Conn>& conn);
    void park(const std::shared_ptr<Conn>& conn, bool rearm);
    void post(std::function<void()> task);
    void workerLoop();
    void closeConn(Conn& conn);

    FrontLimits limits_;
    int epoll_ = -1;
    int wake_ = -1;
    std::mutex mutex_;
    std::unordered_map<int, std::shared_ptr<Conn>> parked_;
    bool stopping_ = false;
    std::thread reactor_;

    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> queue_;
    bool queueClosed_ = false;
    std::vector<std::thread> workers_;
};

} // namespace svs
