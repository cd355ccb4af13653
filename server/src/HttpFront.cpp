/*
 * Holds open connections on one poller thread and occupies a worker thread only while complete
 * requests are answered. An accepted socket is parked under a deadline; the poller gathers its
 * bytes until requestLength finds a whole request, then queues it. A worker runs the library's
 * handler over the buffered bytes, then parks the connection again or closes it. mutex_ guards the
 * parked connections and the stop flag, queueMutex_ the task queue. A connection taken out of
 * parked_ for serving belongs to that worker, so its buffer needs no lock.
 */
#include "server/src/HttpFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace svs {

using Clock = std::chrono::steady_clock;

// Passed between the poller and the workers by shared_ptr. The descriptor is closed by closeConn
// or shutdown, not by a destructor, so every path that gives a connection up must close it.
struct HttpFront::Conn {
    int fd = -1;
    std::string in;           // received, not yet answered
    // The idle limit between requests, the request limit once bytes of one have arrived.
    Clock::time_point deadline;
    bool reading = false;     // a request has begun
    int served = 0;
    long ready = 0;           // length of the complete request at the front of `in`
};

namespace {

// The library's queue for accepted sockets: handing one to the front is
// quick, so it is done on the listening thread itself.
class InlineQueue : public httplib::TaskQueue {
public:
    // This runs on the accepting thread, so whatever is handed in must not block, or no further
    // connection is accepted meanwhile.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// The casts are needed because std::tolower is undefined for negative values other than EOF.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view trimmed(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

void sendAll(int fd, std::string_view data) {
    // Best effort, for the short replies the front gives itself.
    while (!data.empty()) {
        // MSG_DONTWAIT keeps a full send buffer from stalling the poller, and MSG_NOSIGNAL turns a
        // closed peer into an error instead of a SIGPIPE.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) return;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// One complete request read from memory; the reply goes to the socket.
class BufferStream : public httplib::Stream {
public:
    BufferStream(int fd, const char* data, std::size_t size, int writeTimeoutMs)
        : fd_(fd), data_(data), size_(size), writeTimeoutMs_(writeTimeoutMs) {}

    bool is_readable() const override { return at_ < size_; }
    bool is_writable() const override { return !failed_; }

    // Returns 0 once the request is used up, which reads as the end of the stream, so a handler
    // can't run into a pipelined request behind it.
    ssize_t read(char* ptr, size_t size) override {
        std::size_t n = std::min(size, size_ - at_);
        std::memcpy(ptr, data_ + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }

    // Sends everything or fails. The time limit covers one call, however many partial sends it
    // takes, and a failure is permanent: later writes send nothing and serve closes the
    // connection.
    ssize_t write(const char* ptr, size_t size) override {
        if (drop) failed_ = true;
        std::size_t done = 0;
        auto until = Clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
        while (done < size && !failed_) {
            ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
                pollfd p{fd_, POLLOUT, 0};
                // A negative timeout would make poll wait forever, hence the test that time is
                // left.
                if (left > 0 && ::poll(&p, 1, static_cast<int>(left)) > 0) continue;
            }
            failed_ = true;
        }
        return failed_ ? -1 : static_cast<ssize_t>(done);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    socket_t socket() const override { return fd_; }
    bool failed() const { return failed_; }
    // Nothing more is written: the reply is dropped.
    bool drop = false;

private:
    void address(bool peer, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof(addr);
        int rc = peer ? ::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len)
                      : ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        if (rc != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            auto* a = reinterpret_cast<sockaddr_in*>(&addr);
            ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof(text));
            port = ntohs(a->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
            ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof(text));
            port = ntohs(a->sin6_port);
        }
        ip = text;
    }

    int fd_;
    const char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    int writeTimeoutMs_;
    bool failed_ = false;
};

// The stream whose request this thread's handler is answering.
thread_local BufferStream* tAnswering = nullptr;

} // namespace

// Works through a thread-local pointer, so it must be called on the thread running the handler;
// elsewhere it does nothing. The next write then fails, and the connection is closed without the
// rest of the reply.
void HttpFront::dropReply() {
    if (tAnswering) tAnswering->drop = true;
}

// Returns the length of the first request in `in` once it is complete, 0 while more bytes are
// needed, -1 when it is too large and -2 when it is malformed. onReadable answers these last two
// with 413 and 400. The buffer is scanned from its start on each call, so no parsing state is kept
// between reads.
long HttpFront::requestLength(const std::string& in, const FrontLimits& limits, bool& expectContinue) {
    expectContinue = false;
    std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return in.size() > limits.headerMax ? -1 : 0;
    if (end + 4 > limits.headerMax) return -1;
    std::size_t bodyAt = end + 4;
    // The view keeps the line end of the last header, so each search for "\r\n" in the loop below
    // succeeds.
    std::string_view head(in.data(), end + 2);
    std::size_t contentLength = 0;
    bool chunked = false, expect = false, sawLength = false;
    for (std::size_t at = head.find("\r\n") + 2; at < head.size();) {
        std::size_t eol = head.find("\r\n", at);
        std::string_view line = head.substr(at, eol - at);
        at = eol + 2;
        auto colon = line.find(':');
        if (colon == std::string_view::npos) return -2;
        std::string_view name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
        if (equalsNoCase(name, "Content-Length")) {
            // Twelve digits can't overflow the 64-bit sum. A repeated length is refused even if
            // both agree.
            if (value.empty() || value.size() > 12 || sawLength) return -2;
            std::size_t n = 0;
            for (char c : value) {
                if (c < '0' || c > '9') return -2;
                n = n * 10 + static_cast<std::size_t>(c - '0');
            }
            contentLength = n;
            sawLength = true;
        } else if (equalsNoCase(name, "Transfer-Encoding")) {
            if (!equalsNoCase(value, "chunked")) return -2;
            chunked = true;
        } else if (equalsNoCase(name, "Expect") && equalsNoCase(value, "100-continue")) {
            expect = true;
        }
    }
    // The two headers could put the end of the body in different places, and the next request
    // would then be read from the wrong byte.
    if (chunked && sawLength) return -2;
    if (!chunked) {
        if (contentLength > limits.bodyMax) return -1;
        // Bytes beyond this length stay in the buffer as the start of the next request.
        if (in.size() - bodyAt >= contentLength) return static_cast<long>(bodyAt + contentLength);
        expectContinue = expect;
        return 0;
    }
    // Chunks: "<hex size>[;ext]\r\n<data>\r\n" ... "0\r\n" then trailers and an empty line.
    std::size_t at = bodyAt, body = 0;
    for (;;) {
        std::size_t eol = in.find("\r\n", at);
        if (eol == std::string::npos) break;
        std::string_view line(in.data() + at, eol - at);
        line = line.substr(0, line.find(';'));
        // Eight hex digits give at most 4294967295, so the size can't overflow 64 bits, and the
        // body limit is tested before it is used as an offset.
        if (line.empty() || line.size() > 8) return -2;
        std::size_t size = 0;
        for (char c : line) {
            int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                     : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (v < 0) return -2;
            size = size * 16 + static_cast<std::size_t>(v);
        }
        body += size;
        if (body > limits.bodyMax) return -1;
        at = eol + 2;
        if (size == 0) {
            // For the body "5\r\nhello\r\n0\r\n\r\n", the data starts at 3, the next size line at
            // 10 and the closing line at 13, so the request ends 15 bytes after bodyAt.
            if (in.compare(at, 2, "\r\n") == 0) return static_cast<long>(at + 2);
            std::size_t trailers = in.find("\r\n\r\n", at);
            if (trailers != std::string::npos) return static_cast<long>(trailers + 4);
            break;
        }
        if (in.size() < at + size + 2) break;
        at += size + 2;
    }
    // Size lines, extensions and trailers don't count towards the body limit, so an unfinished
    // chunked request is also bounded by its raw size.
    if (in.size() > limits.headerMax + limits.bodyMax + 64 * 1024) return -1;
    expectContinue = expect;
    return 0;
}

HttpFront::HttpFront(FrontLimits limits) : limits_(limits) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || wake_ < 0) throw std::runtime_error("cannot make the connection poller");
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
    // With this queue the library's accept loop calls process_and_close_socket directly.
    new_task_queue = [] { return new InlineQueue; };
    // At least one worker is started, even for a limit of 0, since queued requests would otherwise
    // never be answered. The poller starts last, when its descriptors are ready.
    for (int i = 0; i < std::max(1, limits_.threads); ++i) workers_.emplace_back([this] { workerLoop(); });
    reactor_ = std::thread([this] { reactorLoop(); });
}

HttpFront::~HttpFront() {
    shutdown();
    if (epoll_ >= 0) ::close(epoll_);
    if (wake_ >= 0) ::close(wake_);
}

// The order matters: the poller stops first because it queues work, then the workers empty the
// queue and end, and last the connections still parked are closed. A repeated call, such as the
// destructor's after an explicit one, returns early.
void HttpFront::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !reactor_.joinable()) return;
        stopping_ = true;
    }
    std::uint64_t one = 1;
    // The counter is never read back, so the descriptor stays readable and the poller wakes
    // without waiting out its timeout.
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof(one));
    if (reactor_.joinable()) reactor_.join();
    {
        std::lock_guard lock(queueMutex_);
        // Set under the lock so that a worker about to sleep can't miss the notification.
        queueClosed_ = true;
    }
    queued_.notify_all();
    for (auto& w : workers_)
        if (w.joinable()) w.join();
    std::lock_guard lock(mutex_);
    for (auto& [fd, conn] : parked_) ::close(conn->fd);
    parked_.clear();
}

// Despite the name, the socket normally stays open: it is made ready for polling and parked, and a
// worker serves it later.
bool HttpFront::process_and_close_socket(socket_t sock) {
    // onReadable reads until the socket would block; on a blocking socket that last read would
    // hold up every other connection.
    int flags = ::fcntl(sock, F_GETFL, 0);
    ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    int yes = 1;
    // Small replies must not wait for the peer's delayed acknowledgement.
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    auto conn = std::make_shared<Conn>();
    conn->fd = sock;
    conn->deadline = Clock::now() + std::chrono::milliseconds(limits_.idleMs);
    std::lock_guard lock(mutex_);
    if (stopping_) {
        ::close(sock);
        return true;
    }
    // Entered before epoll can report it, and under the lock the poller needs for its lookup, so
    // the first event finds its connection.
    parked_[sock] = conn;
    epoll_event ev{};
    // One-shot: after an event the socket stays silent until park arms it again, so the poller
    // doesn't touch a connection that a worker is using.
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    ev.data.fd = sock;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, sock, &ev) != 0) {
        parked_.erase(sock);
        ::close(sock);
    }
    return true;
}

void HttpFront::closeConn(Conn& conn) {
    if (conn.fd >= 0) ::close(conn.fd);
    conn.fd = -1;
}

void HttpFront::reactorLoop() {
    epoll_event events[64];
    auto lastSweep = Clock::now();
    for (;;) {
        // The 100 ms timeout lets deadlines be checked even when no socket has anything to report.
        int n = ::epoll_wait(epoll_, events, 64, 100);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == wake_) continue;
            std::shared_ptr<Conn> conn;
            {
                std::lock_guard lock(mutex_);
                auto it = parked_.find(fd);
                if (it != parked_.end()) conn = it->second;
            }
            if (conn) onReadable(conn);
        }
        auto now = Clock::now();
        if (now - lastSweep >= std::chrono::milliseconds(100)) {
            lastSweep = now;
            // Idle connections and slow senders past their time are closed.
            std::lock_guard lock(mutex_);
            for (auto it = parked_.begin(); it != parked_.end();) {
                if (it->second->deadline <= now) {
                    closeConn(*it->second);
                    it = parked_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
}

// Runs on the poller thread. It drains the socket, then queues a complete request, refuses a bad
// one, or parks the connection to wait for more.
void HttpFront::onReadable(const std::shared_ptr<Conn>& conn) {
    char buffer[64 * 1024];
    bool peerClosed = false;
    for (;;) {
        ssize_t n = ::recv(conn->fd, buffer, sizeof(buffer), 0);
        if (n > 0) {
            // The deadline is set by the first bytes alone, so a sender that trickles data can't
            // extend it.
            if (!conn->reading) {
                conn->reading = true;
                conn->deadline = Clock::now() + std::chrono::milliseconds(limits_.requestMs);
            }
            conn->in.append(buffer, static_cast<std::size_t>(n));
            if (conn->in.size() > limits_.headerMax + limits_.bodyMax + 64 * 1024) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        peerClosed = true; // 0: the peer is done; or an error
        break;
    }
    bool expectContinue = false;
    long length = conn->in.empty() ? 0 : requestLength(conn->in, limits_, expectContinue);
    auto drop = [&](std::string_view reply) {
        if (!reply.empty()) sendAll(conn->fd, reply);
        // Erasing and closing happen under one lock, because the system may give the same
        // descriptor number to a new connection as soon as this one is closed.
        std::lock_guard lock(mutex_);
        parked_.erase(conn->fd);
        closeConn(*conn);
    };
    if (length == -1) return drop("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    if (length == -2) return drop("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    if (length > 0) {
        conn->ready = length;
        {
            std::lock_guard lock(mutex_);
            // Taken out before it is queued, so the deadline sweep can't close it while a worker
            // answers.
            parked_.erase(conn->fd);
        }
        post([this, conn] { serve(conn); });
        return;
    }
    // Tested after the complete request, so a peer that sends one and then shuts down its sending
    // side still gets its reply.
    if (peerClosed) return drop({});
    if (expectContinue) {
        // The body comes once it is asked for; the library must not ask again.
        sendAll(conn->fd, "HTTP/1.1 100 Continue\r\n\r\n");
        std::size_t at = 0;
        while ((at = conn->in.find("\r\n", at)) != std::string::npos && at < conn->in.find("\r\n\r\n")) {
            std::size_t next = conn->in.find("\r\n", at + 2);
            std::string_view line(conn->in.data() + at + 2, next - at - 2);
            if (line.size() >= 7 && equalsNoCase(line.substr(0, 7), "Expect:")) {
                // Removes the header line with its line end: next - at - 2 characters plus 2. With
                // it gone, later calls of requestLength no longer ask for another "100 Continue".
                conn->in.erase(at + 2, next - at);
                break;
            }
            at += 2;
        }
    }
    park(conn, true);
}

void HttpFront::park(const std::shared_ptr<Conn>& conn, bool rearm) {
    std::lock_guard lock(mutex_);
    // No poller will read the connection any more, so it is closed instead of kept.
    if (stopping_) {
        closeConn(*conn);
        return;
    }
    parked_[conn->fd] = conn;
    if (!rearm) return;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    ev.data.fd = conn->fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, conn->fd, &ev) != 0) {
        parked_.erase(conn->fd);
        closeConn(*conn);
    }
}

// Runs on a worker and answers requests as long as complete ones are buffered, then gives the
// connection back to the poller.
void HttpFront::serve(const std::shared_ptr<Conn>& conn) {
    for (;;) {
        bool stopping;
        {
            std::lock_guard lock(mutex_);
            stopping = stopping_;
        }
        // The count includes this request: with a keepAliveMax of 3, the third reply closes the
        // connection.
        bool last = ++conn->served >= limits_.keepAliveMax || stopping;
        BufferStream stream(conn->fd, conn->in.data(), static_cast<std::size_t>(conn->ready), limits_.writeTimeoutMs);
        bool closed = false;
        tAnswering = &stream;
        bool ok = process_request(stream, last, closed, [&](httplib::Request& req) {
            stream.get_remote_ip_and_port(req.remote_addr, req.remote_port);
            stream.get_local_ip_and_port(req.local_addr, req.local_port);
        });
        tAnswering = nullptr;
        // Done only after the handler is finished, because the stream reads straight from this
        // buffer.
        conn->in.erase(0, static_cast<std::size_t>(conn->ready));
        conn->ready = 0;
        conn->reading = false;
        if (!ok || closed || last || stream.failed()) {
            closeConn(*conn);
            return;
        }
        bool expectContinue = false;
        long next = conn->in.empty() ? 0 : requestLength(conn->in, limits_, expectContinue);
        if (next > 0) {
            conn->ready = next; // a pipelined request already here
            continue;
        }
        if (next < 0) {
            closeConn(*conn);
            return;
        }
        // Leftover bytes are the start of another request, so the shorter or longer request limit
        // applies at once instead of the idle one.
        conn->reading = !conn->in.empty();
        conn->deadline = Clock::now() + std::chrono::milliseconds(conn->reading ? limits_.requestMs : limits_.idleMs);
        park(conn, true);
        return;
    }
}

void HttpFront::post(std::function<void()> task) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(task));
    }
    queued_.notify_one();
}

void HttpFront::workerLoop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [&] { return queueClosed_ || !queue_.empty(); });
            // Tasks left at closing time are still run; a worker ends only when the queue is
            // empty.
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Run without the lock, so a slow handler doesn't keep others from queueing or taking
        // work.
        task();
    }
}

} // namespace svs
