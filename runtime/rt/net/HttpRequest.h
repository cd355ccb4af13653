#pragma once
// One HTTP request and its outcome. Describe it, add listeners, then hand it
// to HttpClient::start. Events, all on the loop thread:
//   IOEvents::HTTP_STATUS  (HttpStatusEvent) when a status line arrived, first;
//   Event::COMPLETE        a 2xx reply was read in full: status() and body();
//   IOEvents::IO_ERROR     (ErrorEvent) anything else: no connection, a reply
//                          cut short or too large, the idle time-out, a
//                          refused redirect, or a status outside 2xx. errorID
//                          is the HTTP status for those, otherwise the
//                          transport's error number.
// Exactly one of COMPLETE and IO_ERROR follows a start, unless the request is
// cancelled or destroyed first, after which nothing is sent at all.
#include "rt/core/EventDispatcher.h"
#include "rt/data/FormFields.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace rt {

class HttpClient;

enum class HttpMethod { Get, Post };

class HttpRequest : public EventDispatcher {
public:
    static constexpr double kDefaultIdleTimeoutMs = 1'200'000;
    static constexpr std::size_t kDefaultMaxReplyBytes = std::size_t(64) << 20;

    enum class State { Idle, Running, Done, Failed, Cancelled };

    HttpRequest() = default;
    explicit HttpRequest(std::string url, HttpMethod method = HttpMethod::Get)
        : url_(std::move(url)), method_(method) {}
    ~HttpRequest() override;

    // The address; it may hold a query already, to which query() is appended.
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& url() const { return url_; }
    void setMethod(HttpMethod m) { method_ = m; }
    HttpMethod method() const { return method_; }
    // Fields sent in the query string, form encoded.
    FormFields& query() { return query_; }
    const FormFields& query() const { return query_; }
    // A POST of form fields as application/x-www-form-urlencoded.
    void setForm(const FormFields& fields);
    // A POST of raw bytes with their content type.
    void setBody(std::string body, std::string contentType);
    const std::string& requestBody() const { return requestBody_; }
    const std::string& contentType() const { return contentType_; }

    // No bytes moving for this long (loop clock) ends the request with an I/O error.
    void setIdleTimeout(double ms) { idleTimeoutMs_ = ms; }
    double idleTimeout() const { return idleTimeoutMs_; }
    // A reply body larger than this is an I/O error.
    void setMaxReplyBytes(std::size_t n) { maxReplyBytes_ = n; }
    std::size_t maxReplyBytes() const { return maxReplyBytes_; }

    // Sent on a new connection of its own. The transport re-sends by itself
    // a request whose reused keep-alive connection closed before any answer;
    // a request on a fresh connection is never sent twice, which one that
    // must not run twice (a purchase) needs. Its loss is then an I/O error.
    void setFreshConnection(bool fresh) { freshConnection_ = fresh; }
    bool freshConnection() const { return freshConnection_; }

    // The full address sent: url() with query() appended (before any "#fragment").
    std::string fullUrl() const;

    State state() const { return state_; }
    bool running() const { return state_ == State::Running; }
    // The reply's status (0 when none arrived), its body, and the error text of a failure.
    int status() const { return status_; }
    const std::string& body() const { return body_; }
    const std::string& errorText() const { return error_; }

    // Stops the transfer; no further event is sent. Harmless when not running.
    void cancel();

private:
    friend class HttpClient;

    std::string url_;
    HttpMethod method_ = HttpMethod::Get;
    FormFields query_;
    std::string requestBody_;
    std::string contentType_;
    double idleTimeoutMs_ = kDefaultIdleTimeoutMs;
    std::size_t maxReplyBytes_ = kDefaultMaxReplyBytes;
    bool freshConnection_ = false;

    State state_ = State::Idle;
    int status_ = 0;
    std::string body_;
    std::string error_;
    // Set by the client while running; stops the transfer.
    std::function<void()> abort_;
    // The client's transfer now serving this request, so a stale outcome is never delivered.
    std::uint64_t transferId_ = 0;
};

} // namespace rt
