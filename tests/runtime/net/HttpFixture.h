/*
 * Lets a test start a request and judge it by what it sent: traced() makes the request write its
 * events into an EventTrace, start() hands it to the client, and waitFor() turns the loop until
 * that trace is finished.
 */
#pragma once
// A loop on the real clock, an HTTP client on it and a loopback test server,
// plus a trace of the events each request sent, in order.
#include "rt/core/Loop.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpStatusEvent.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct EventTrace {
    std::vector<std::string> events; // "status:404", "complete", "error"
    std::string errorText;
    int errorId = 0;
    // A status alone does not finish a request; the last event must be a completion or an error.
    bool finished() const {
        return !events.empty() && (events.back() == "complete" || events.back() == "error");
    }
};

// The listeners hold the trace by reference, so it must outlive any event the request can still
// send.
inline std::shared_ptr<rt::HttpRequest> traced(std::shared_ptr<rt::HttpRequest> req, EventTrace& trace) {
    req->addEventListener(rt::IOEvents::HTTP_STATUS, [&trace](rt::Event& e) {
        trace.events.push_back("status:" + std::to_string(static_cast<rt::HttpStatusEvent&>(e).status));
    });
    req->addEventListener(rt::Event::COMPLETE, [&trace](rt::Event&) { trace.events.push_back("complete"); });
    req->addEventListener(rt::IOEvents::IO_ERROR, [&trace](rt::Event& e) {
        auto& err = static_cast<rt::ErrorEvent&>(e);
        trace.events.push_back("error");
        trace.errorText = err.text;
        trace.errorId = err.errorID;
    });
    return req;
}

class HttpTest : public ::testing::Test {
protected:
    std::shared_ptr<rt::HttpRequest> request(const std::string& path, EventTrace& trace) {
        return traced(std::make_shared<rt::HttpRequest>(server.url(path)), trace);
    }
    // A failed ASSERT here leaves this helper but not the calling test, which goes on to its next
    // line.
    void start(const std::shared_ptr<rt::HttpRequest>& req) {
        auto started = client.start(req);
        ASSERT_TRUE(started.ok) << started.error;
    }
    bool waitFor(const EventTrace& trace, double ms = 5000) {
        return loop.runUntil([&] { return trace.finished(); }, ms);
    }

    svtest::TestHttpServer server;
    // The client uses the loop, so it is declared after it and destroyed before it.
    rt::Loop loop{std::make_shared<rt::RealClock>()};
    rt::HttpClient client{loop};
};
