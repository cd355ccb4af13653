/*
 * Checks how HTTP requests fail. A request that was accepted by the client reports its failure as
 * a single error event while the loop runs, whereas one with an unusable URL or header is refused
 * by start() itself and sends no events. Most of the tests use the fixture's real clock and
 * loopback server; the last two use a manual clock to separate time-outs, which follow the loop's
 * time, from socket traffic, which does not.
 */
#include "tests/runtime/net/HttpFixture.h"

#include "tests/support/LoopWaits.h"
#include "tests/support/TestTlsServer.h"

#include <curl/curl.h>

#include <chrono>

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

TEST_F(HttpTest, RefusedConnectionIsAnIoErrorWithoutStatus) {
    int port = svtest::TestHttpServer::unusedPort();
    ASSERT_GT(port, 0);
    EventTrace trace;
    auto req = traced(std::make_shared<rt::HttpRequest>("http://127.0.0.1:" + std::to_string(port) + "/x"), trace);
    // The start itself is accepted; the refused connection shows up later, as an event.
    start(req);
    ASSERT_TRUE(waitFor(trace));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"error"}));
    EXPECT_EQ(trace.errorId, int(CURLE_COULDNT_CONNECT));
    EXPECT_EQ(req->state(), rt::HttpRequest::State::Failed);
}

TEST_F(HttpTest, AReplyCutOffHalfwayIsAnIoError) {
    // The reply promises more than it delivers: the last flag cuts the connection partway through
    // the 10000 bytes.
    server.reply("/cut", {200, std::string(10000, 'x'), "text/plain", 0, true});
    EventTrace trace;
    auto req = request("/cut", trace);
    start(req);
    ASSERT_TRUE(waitFor(trace));
    // The status is reported as soon as it is known, so it precedes the error even though the body
    // stays incomplete.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"status:200", "error"}));
    EXPECT_EQ(trace.errorId, int(CURLE_PARTIAL_FILE));
}

TEST_F(HttpTest, IdleTimeOutEndsASilentRequest) {
    server.reply("/silent", {200, "late", "text/plain", 3000});
    // This reply takes 300 ms, longer than the 150 ms limit set on the other request, so a limit
    // that leaked from one to the other would make it fail.
    server.reply("/patient", {200, "on time", "text/plain", 300});
    EventTrace silent, patient;
    auto a = request("/silent", silent);
    a->setIdleTimeout(150);
    auto b = request("/patient", patient);
    start(a);
    start(b);
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor(silent));
    double elapsed = msSince(t0);
    EXPECT_EQ(silent.events, (std::vector<std::string>{"error"}));
    EXPECT_NE(silent.errorText.find("idle"), std::string::npos) << silent.errorText;
    // The lower bound leaves 10 ms of slack under the 150 ms limit. The upper one is half of the
    // server's 3000 ms delay, which proves that the time-out and not the late reply ended the
    // request.
    EXPECT_GE(elapsed, 140);
    EXPECT_LT(elapsed, 1500);
    // The other request keeps its own (default) time-out and completes.
    ASSERT_TRUE(waitFor(patient));
    EXPECT_EQ(patient.events.back(), "complete");
}

TEST_F(HttpTest, AReplyOverTheLimitIsAnIoError) {
    server.reply("/big", {200, std::string(5000, 'b')});
    // Exactly 1000 bytes against a limit of 1000 must pass, so the limit is inclusive; 5000 bytes
    // must not.
    server.reply("/exact", {200, std::string(1000, 'e')});
    EventTrace big, exact;
    auto a = request("/big", big);
    a->setMaxReplyBytes(1000);
    auto b = request("/exact", exact);
    b->setMaxReplyBytes(1000);
    start(a);
    start(b);
    ASSERT_TRUE(waitFor(big));
    ASSERT_TRUE(waitFor(exact));
    EXPECT_EQ(big.events.back(), "error");
    EXPECT_NE(big.errorText.find("larger than 1000"), std::string::npos) << big.errorText;
    EXPECT_EQ(exact.events.back(), "complete");
    EXPECT_EQ(b->body().size(), 1000u);
}

TEST_F(HttpTest, ARedirectToPlainHttpIsNotFollowed) {
    server.reply("/moved", {302, "", "text/plain", 0, false, server.url("/target")});
    server.reply("/target", {200, "followed"});
    EventTrace trace;
    auto req = request("/moved", trace);
    start(req);
    ASSERT_TRUE(waitFor(trace));
    EXPECT_EQ(trace.events.back(), "error");
    // The error alone would not show whether the second address was contacted, so the server's own
    // log is searched for it.
    for (const auto& r : server.requests()) EXPECT_NE(r.path, "/target");
}

TEST_F(HttpTest, AnUntrustedCertificateIsRefused) {
    svtest::TestTlsServer tls;
    if (!tls.valid()) GTEST_SKIP() << "no TLS server could be started";
    EventTrace trace;
    auto req = traced(std::make_shared<rt::HttpRequest>(tls.url("/secret")), trace);
    start(req);
    ASSERT_TRUE(waitFor(trace));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"error"}));
    EXPECT_EQ(trace.errorId, int(CURLE_PEER_FAILED_VERIFICATION)) << trace.errorText;
    // Verification fails during the TLS handshake, before any request is sent, so the server has
    // nothing to handle.
    EXPECT_EQ(tls.handled(), 0u);
    EXPECT_EQ(req->body(), "");
}

// A URL that start() must refuse, with a piece of text its error message has to contain.
struct RefusedCase {
    std::string url;
    std::string reasonPart;
};

TEST_F(HttpTest, RequestsThatCannotStartFailAtOnce) {
    const RefusedCase cases[] = {
        {"http://example.com/x", "loopback"},
        {"http://127.0.0.1.example.com/", "loopback"},
        {"http://localhost.example.com/", "loopback"},
        {"http://10.0.0.1/", "loopback"},
        {"http://[::ffff:127.0.0.1]/", "loopback"},
        {"ftp://127.0.0.1/file", "scheme"},
        {"file:///etc/passwd", "scheme"},
        {"not a url", "URL"},
        {"", "URL"},
    };
    for (const auto& c : cases) {
        EventTrace trace;
        auto req = traced(std::make_shared<rt::HttpRequest>(c.url), trace);
        // Calls the client directly because the fixture's start() asserts success.
        rt::HttpStart started = client.start(req);
        EXPECT_FALSE(started.ok) << c.url;
        EXPECT_NE(started.error.find(c.reasonPart), std::string::npos) << c.url << ": " << started.error;
        EXPECT_EQ(req->state(), rt::HttpRequest::State::Idle);
        // The condition is never true, so the loop runs for the full 20 ms and a stray event would
        // have time to appear.
        loop.runUntil([] { return false; }, 20);
        EXPECT_TRUE(trace.events.empty()) << c.url;
    }
    EXPECT_EQ(client.inFlight(), 0u);

    // A content type that would smuggle in another header.
    auto req = std::make_shared<rt::HttpRequest>(server.url("/x"));
    req->setBody("b", "text/plain\r\nX-Evil: 1");
    EXPECT_FALSE(client.start(req).ok);
}

// The idle limit is measured on the loop's clock: 499 ms of manual time leave the request running
// and the 500th ends it, however little real time has passed. The server's 2000 ms delay keeps its
// reply out of the way.
TEST(HttpManualClockTest, IdleTimeOutFollowsTheLoopClock) {
    svtest::TestHttpServer server;
    server.reply("/silent", {200, "late", "text/plain", 2000});
    auto clock = std::make_shared<rt::ManualClock>();
    rt::Loop loop(clock);
    rt::HttpClient client(loop);
    EventTrace trace;
    auto req = traced(std::make_shared<rt::HttpRequest>(server.url("/silent")), trace);
    req->setIdleTimeout(500);
    ASSERT_TRUE(client.start(req).ok);
    loop.advance(499);
    EXPECT_TRUE(trace.events.empty());
    loop.advance(1);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"error"}));
    EXPECT_EQ(trace.errorId, int(CURLE_OPERATION_TIMEDOUT));
}

TEST(HttpManualClockTest, RepliesStillArriveWhileTheClockStandsStill) {
    svtest::TestHttpServer server;
    server.reply("/a", {200, "first"});
    server.reply("/b", {200, "second", "text/plain", 100});
    rt::Loop loop(std::make_shared<rt::ManualClock>());
    rt::HttpClient client(loop);
    EventTrace ta, tb;
    auto a = traced(std::make_shared<rt::HttpRequest>(server.url("/a")), ta);
    auto b = traced(std::make_shared<rt::HttpRequest>(server.url("/b")), tb);
    ASSERT_TRUE(client.start(a).ok);
    ASSERT_TRUE(client.start(b).ok);
    double before = loop.now();
    // The 100 ms delay of the second reply passes in real time at the server. The unchanged now()
    // below shows that waiting for sockets does not move the manual clock, so no timer can fire
    // because of it.
    ASSERT_TRUE(svtest::waitForReplies(loop, client, [&] { return ta.finished() && tb.finished(); }, 5000));
    EXPECT_EQ(loop.now(), before);
    EXPECT_EQ(a->body(), "first");
    EXPECT_EQ(b->body(), "second");
}

} // namespace
