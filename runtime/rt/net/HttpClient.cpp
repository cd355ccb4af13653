/*
 * Runs HTTP requests on the event loop through one curl multi handle, without blocking in start().
 * start() checks the request, configures a Transfer and files it under an id; the loop's pump then
 * moves data and looks for finished or idle transfers. Results are first copied into Outcomes and
 * their transfers removed, and only then are the request's listeners called, since those may
 * start, cancel or destroy things. The id ties together the map entry, curl's private pointer and
 * the request, so a late result can't reach a restarted request.
 */
#include "rt/net/HttpClient.h"

#include "rt/core/Loop.h"
#include "rt/net/CurlMulti.h"
#include "rt/net/HttpStatusEvent.h"
#include "rt/net/UrlPolicy.h"

#include <curl/curl.h>

#include <map>
#include <vector>

namespace rt {

namespace {

struct EasyDeleter {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

// One transfer in flight. Curl's callbacks reach it through CURLOPT_*DATA.
struct Transfer {
    // Key in Impl::transfers, also stored in the easy handle so that pump() can find the entry
    // again.
    std::uint64_t id = 0;
    // Weak, so a transfer does not keep alive a request that its owner has dropped.
    std::weak_ptr<HttpRequest> request;
    Loop* loop = nullptr; // non-owning; the loop outlives the client
    std::unique_ptr<curl_slist, ListDeleter> headers;
    std::unique_ptr<CURLU, UrlPolicy::Target::UrlFree> url;
    // Curl reads the body from here without copying it, so it must stay unchanged until the
    // transfer ends.
    std::string sendBody;
    std::string reply;
    std::size_t limit = 0;
    bool tooLarge = false;
    double idleMs = 0;
    // Loop time of the last sign of traffic; the idle check in pump() measures from here.
    double lastActivity = 0;
    curl_off_t seenDown = 0;
    curl_off_t seenUp = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Last, so it goes first: it points into the members above.
    std::unique_ptr<CURL, EasyDeleter> easy;

    void touch() { lastActivity = loop->now(); }
};

namespace {

// The limit is checked before appending: with a limit of 1000 and 900 bytes held, a chunk of 200
// is refused and the reply stays at 900.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    t->touch();
    if (t->reply.size() + n > t->limit) {
        t->tooLarge = true;
        return 0; // stops the transfer with CURLE_WRITE_ERROR
    }
    t->reply.append(data, n);
    return n;
}

std::size_t onHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->touch();
    return size * count;
}

// Curl calls this even when nothing moves, so only a changed byte count resets the idle clock.
// That also makes uploads count as activity. Returning 0 lets the transfer go on.
int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (dlnow != t->seenDown || ulnow != t->seenUp) {
        t->seenDown = dlnow;
        t->seenUp = ulnow;
        t->touch();
    }
    return 0;
}

// What a finished transfer came to, gathered before any listener runs.
struct Outcome {
    std::uint64_t id = 0;
    std::weak_ptr<HttpRequest> request;
    int status = 0;
    std::string body;
    bool complete = false;
    std::string error;
    int errorId = 0;
};

} // namespace

struct HttpClient::Impl : std::enable_shared_from_this<HttpClient::Impl> {
    explicit Impl(Loop& l) : loop(l), multi(std::make_shared<CurlMulti>()) {}

    Loop& loop;
    std::shared_ptr<CurlMulti> multi;
    Loop::TaskId pumpId = 0;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
    std::uint64_t nextId = 1;
    bool closed = false;

    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the object. The pump holds a weak pointer, so the loop does not keep the client's state
    // alive.
    void install() {
        std::weak_ptr<Impl> weak = shared_from_this();
        pumpId = loop.addPump([weak] {
            if (auto self = weak.lock()) self->pump();
        });
        loop.setWaiter(multi);
    }

    void shutdown() {
        closed = true;
        loop.removePump(pumpId);
        // The loop must not keep the multi handle (and its open connections) alive after us.
        loop.removeWaiter(multi.get());
        // An easy handle must leave the multi handle before it is cleaned up, which clear() does
        // through the Transfer destructors.
        for (auto& [id, t] : transfers) curl_multi_remove_handle(multi->handle(), t->easy.get());
        transfers.clear();
    }

    // Does nothing for an id that has already finished. No event is dispatched from here.
    void abort(std::uint64_t id) {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;
        curl_multi_remove_handle(multi->handle(), it->second->easy.get());
        transfers.erase(it);
    }

    // Takes the reply out of the transfer, so it is called once, just before the transfer is
    // removed.
    Outcome finish(Transfer& t, CURLcode code, bool idleExpired) {
        Outcome o;
        o.id = t.id;
        o.request = t.request;
        long status = 0;
        // Stays 0 when no response arrived, as after a failed connection.
        curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        o.status = int(status);
        o.body = std::move(t.reply);
        if (idleExpired) {
            o.error = "idle time-out: nothing received for " + std::to_string(long(t.idleMs)) + " ms";
            o.errorId = CURLE_OPERATION_TIMEDOUT;
        } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            o.error = "reply larger than " + std::to_string(t.limit) + " bytes";
            o.errorId = CURLE_FILESIZE_EXCEEDED;
        } else if (code != CURLE_OK) {
            o.error = curl_easy_strerror(code);
            if (t.errorBuffer[0]) o.error += std::string(": ") + t.errorBuffer;
            o.errorId = int(code);
        } else if (status < 200 || status > 299) {
            o.error = "HTTP status " + std::to_string(status);
            o.errorId = int(status);
        } else {
            o.complete = true;
        }
        return o;
    }

    void pump() {
        if (transfers.empty()) return;
        auto self = shared_from_this(); // a listener may destroy the client
        int running = 0;
        curl_multi_perform(multi->handle(), &running);

        // Gathered first because listeners may start or cancel requests, which changes the map
        // that the loops below walk through.
        std::vector<Outcome> done;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi->handle(), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            char* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            // Turns the stored pointer value back into the id; it never pointed to anything.
            auto it = transfers.find(std::uint64_t(reinterpret_cast<std::uintptr_t>(priv)));
            if (it == transfers.end()) continue;
            // Must come before the removal, which invalidates msg.
            done.push_back(finish(*it->second, msg->data.result, false));
            curl_multi_remove_handle(multi->handle(), msg->easy_handle);
            transfers.erase(it);
        }
        // Finished transfers are already gone from the map, so a reply that has just completed
        // can't be reported as idle. With idleMs 30000 and the last activity at 5000, a transfer
        // expires at 35000.
        double now = loop.now();
        for (auto it = transfers.begin(); it != transfers.end();) {
            Transfer& t = *it->second;
            if (now - t.lastActivity >= t.idleMs) {
                done.push_back(finish(t, CURLE_OPERATION_TIMEDOUT, true));
                curl_multi_remove_handle(multi->handle(), t.easy.get());
                it = transfers.erase(it);
            } else {
                ++it;
            }
        }
        // start() raises nextId, so a difference after the deliveries shows that a listener began
        // something new.
        std::uint64_t before = nextId;
        for (auto& o : done) {
            // A listener may have destroyed the client; the remaining outcomes are then dropped.
            // self keeps this object valid until the return.
            if (closed) return;
            deliver(o);
        }
        // Requests started by listeners go out now rather than on the next turn.
        if (!closed && nextId != before) curl_multi_perform(multi->handle(), &running);
    }

    static void deliver(Outcome& o) {
        auto req = o.request.lock();
        // An earlier listener in the same round may have cancelled this request or started it
        // again under a new id; the old result is then discarded.
        if (!req || req->state_ != HttpRequest::State::Running || req->transferId_ != o.id) return;
        // The transfer has already been removed, so there is nothing left to abort.
        req->abort_ = nullptr;
        req->status_ = o.status;
        req->body_ = std::move(o.body);
        req->error_ = o.error;
        // The status event comes before the final one, and is left out when no response arrived.
        if (o.status > 0) {
            HttpStatusEvent status(o.status);
            req->dispatchEvent(status);
            // A status listener may cancel, or start the request again.
            if (req->state_ != HttpRequest::State::Running || req->transferId_ != o.id) return;
        }
        if (o.complete) {
            // Set before the event, so a listener already sees the request as finished and can
            // start it again.
            req->state_ = HttpRequest::State::Done;
            Event e(Event::COMPLETE);
            req->dispatchEvent(e);
        } else {
            req->state_ = HttpRequest::State::Failed;
            ErrorEvent e(IOEvents::IO_ERROR, o.error, o.errorId);
            req->dispatchEvent(e);
        }
    }
};

HttpClient::HttpClient(Loop& loop) : impl_(std::make_shared<Impl>(loop)) { impl_->install(); }

HttpClient::~HttpClient() { impl_->shutdown(); }

std::size_t HttpClient::inFlight() const { return impl_->transfers.size(); }

// Sleeps until there is network activity, a wake-up or the time is up, then pumps; listeners can
// therefore run inside this call.
void HttpClient::waitForActivity(double ms) {
    impl_->multi->wait(ms);
    impl_->pump();
}

// A refusal is reported only through the return value: no event is sent, and the request's fields
// change only after curl has accepted the transfer.
HttpStart HttpClient::start(const std::shared_ptr<HttpRequest>& request) {
    auto refuse = [](std::string why) { return HttpStart{false, std::move(why)}; };
    if (!request) return refuse("no request");
    if (request->running()) return refuse("the request is already running");
    if (impl_->closed) return refuse("the client is shut down");
    std::string url = request->fullUrl();
    std::string reason;
    auto target = UrlPolicy::check(url, &reason);
    if (!target) return refuse(reason);
    // A line break would end the Content-Type header and begin another one.
    if (request->contentType_.find_first_of("\r\n") != std::string::npos)
        return refuse("the content type holds a line break");
    // Written as a negation so that NaN is refused too.
    if (!(request->idleTimeoutMs_ > 0)) return refuse("the idle time-out must be above 0 ms");

    auto t = std::make_unique<Transfer>();
    t->id = impl_->nextId++;
    t->request = request;
    t->loop = &impl_->loop;
    t->limit = request->maxReplyBytes_;
    t->idleMs = request->idleTimeoutMs_;
    t->easy.reset(curl_easy_init());
    if (!t->easy) return refuse("curl_easy_init failed");
    CURL* e = t->easy.get();

    t->url = std::move(target->parsed);
    curl_easy_setopt(e, CURLOPT_CURLU, t->url.get());
    // The first request may use only the scheme of the checked URL; redirects have their own rule
    // below.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, target->scheme.c_str());
    // Redirects are followed to https only, so a reply never leads to plain http.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // The local server is reached directly, whatever proxy the environment names.
    if (target->loopback) curl_easy_setopt(e, CURLOPT_PROXY, "");
    // Keeps curl from using signals, which affect the whole process and don't suit a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // Lets curl stop early when the server announces a size above the limit; onBody covers replies
    // whose size is not known beforehand.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t->limit));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(std::uintptr_t(t->id)));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    // The Transfer lives on the heap, so this address stays valid when the unique_ptr moves into
    // the map.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    // Curl calls the progress function only when this is off.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // A reused connection that dies unanswered makes curl send the request
    // again; on a fresh one it does not.
    if (request->freshConnection_) curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);

    if (request->method_ == HttpMethod::Post) {
        t->sendBody = request->requestBody_;
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->sendBody.data());
        // The explicit size lets the body contain zero bytes, where curl would otherwise stop
        // counting.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->sendBody.size()));
        std::string type = request->contentType_.empty() ? "application/x-www-form-urlencoded" : request->contentType_;
        curl_slist* list = curl_slist_append(nullptr, ("Content-Type: " + type).c_str());
        // No "Expect: 100-continue" round trip before larger bodies.
        if (list) list = curl_slist_append(list, "Expect:");
        t->headers.reset(list);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers.get());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }

    // Starts the idle clock. With lastActivity still at 0, the first pump could take the transfer
    // for expired.
    t->touch();
    if (CURLMcode mc = curl_multi_add_handle(impl_->multi->handle(), e); mc != CURLM_OK)
        return refuse(std::string("cannot start: ") + curl_multi_strerror(mc));

    // Read before t is moved into the map; the abort callback needs it as well.
    std::uint64_t id = t->id;
    impl_->transfers.emplace(id, std::move(t));
    request->state_ = HttpRequest::State::Running;
    request->transferId_ = id;
    request->status_ = 0;
    request->body_.clear();
    request->error_.clear();
    // The request may outlive the client; its abort callback then finds nothing to lock and does
    // nothing.
    std::weak_ptr<Impl> weak = impl_;
    request->abort_ = [weak, id] {
        if (auto impl = weak.lock()) impl->abort(id);
    };
    return HttpStart{true, {}};
}

} // namespace rt
