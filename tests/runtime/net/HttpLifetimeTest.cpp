/*
 * Checks what becomes of a transfer when one of its owners lets go: the request is cancelled,
 * destroyed or restarted, or the client is destroyed, in some cases from inside a listener. The
 * server holds most replies back so that the change falls while a transfer is under way. The loop
 * is then run past the moment the reply would have come, to show that a dropped reply causes no
 * event.
 */
#include "tests/runtime/net/HttpFixture.h"

#include "tests/support/LoopWaits.h"

#include <chrono>
#include <thread>

namespace {

TEST_F(HttpTest, ACancelledRequestNeverCallsBack) {
    server.reply("/slow", {200, "late", "text/plain", 200});
    EventTrace trace;
    auto req = request("/slow", trace);
    start(req);
    // Waits until the server has the request, so that cancel() meets a transfer in progress and
    // not one still to be sent.
    loop.runUntil([&] { return server.requestCount() == 1; }, 2000);
    req->cancel();
    EXPECT_EQ(req->state(), rt::HttpRequest::State::Cancelled);
    EXPECT_EQ(client.inFlight(), 0u);
    // 400 ms is twice the server's delay, so the late reply would have arrived within this wait.
    loop.runUntil([] { return false; }, 400);
    EXPECT_TRUE(trace.events.empty());
    req->cancel(); // harmless the second time
}

TEST_F(HttpTest, ADestroyedRequestStopsItsTransfer) {
    server.reply("/slow", {200, "late", "text/plain", 200});
    EventTrace trace;
    auto req = request("/slow", trace);
    start(req);
    EXPECT_EQ(client.inFlight(), 1u);
    // Drops the test's last reference. The count falling to zero at once shows that the client
    // does not keep a running request alive.
    req.reset();
    EXPECT_EQ(client.inFlight(), 0u);
    loop.runUntil([] { return false; }, 400);
    EXPECT_TRUE(trace.events.empty());
}

TEST_F(HttpTest, CancellingInTheStatusListenerStopsTheCompletion) {
    server.reply("/x", {200, "body"});
    EventTrace trace;
    auto req = request("/x", trace);
    // Added after the tracing listener for the same event, so the status is recorded and the
    // request is then cancelled, before its completion can be sent.
    req->addEventListener(rt::IOEvents::HTTP_STATUS, [&](rt::Event&) { req->cancel(); });
    start(req);
    loop.runUntil([&] { return !trace.events.empty(); }, 5000);
    loop.runUntil([] { return false; }, 100);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"status:200"}));
    EXPECT_EQ(req->state(), rt::HttpRequest::State::Cancelled);
}

TEST_F(HttpTest, ARunningRequestCannotStartTwice) {
    // The 100 ms delay keeps the request running while the second start is tried.
    server.reply("/x", {200, "body", "text/plain", 100});
    EventTrace trace;
    auto req = request("/x", trace);
    start(req);
    EXPECT_FALSE(client.start(req).ok);
    ASSERT_TRUE(waitFor(trace));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"status:200", "complete"}));
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(HttpClientLifetimeTest, DestroyingTheClientDropsEveryReply) {
    svtest::TestHttpServer server;
    server.reply("/slow", {200, "late", "text/plain", 150});
    rt::Loop loop(std::make_shared<rt::RealClock>());
    EventTrace trace;
    auto req = traced(std::make_shared<rt::HttpRequest>(server.url("/slow")), trace);
    {
        // The client lives in an inner block, so it is destroyed with the transfer still open
        // while the request, the loop and the trace live on.
        rt::HttpClient client(loop);
        ASSERT_TRUE(client.start(req).ok);
    }
    loop.runUntil([] { return false; }, 400);
    EXPECT_TRUE(trace.events.empty());
    req->cancel(); // the client is gone: nothing to reach, nothing breaks
}

TEST(HttpClientLifetimeTest, AListenerMayDestroyTheClient) {
    svtest::TestHttpServer server;
    server.reply("/a", {200, "a"});
    server.reply("/b", {200, "b"});
    rt::Loop loop(std::make_shared<rt::RealClock>());
    auto client = std::make_unique<rt::HttpClient>(loop);
    EventTrace ta, tb;
    auto a = traced(std::make_shared<rt::HttpRequest>(server.url("/a")), ta);
    auto b = traced(std::make_shared<rt::HttpRequest>(server.url("/b")), tb);
    // Runs inside an event that the client's own transfer set off, so the client is destroyed
    // while its work is still on the call stack. Both requests share it because either may finish
    // first.
    auto dropClient = [&](rt::Event&) { client.reset(); };
    a->addEventListener(rt::Event::COMPLETE, dropClient);
    b->addEventListener(rt::Event::COMPLETE, dropClient);
    ASSERT_TRUE(client->start(a).ok);
    ASSERT_TRUE(client->start(b).ok);
    ASSERT_TRUE(loop.runUntil([&] { return ta.finished() || tb.finished(); }, 5000));
    loop.runUntil([] { return false; }, 200);
    EXPECT_EQ(client, nullptr);
    // Exactly one got through; the other went with the client.
    EXPECT_NE(ta.finished(), tb.finished());
}

} // namespace

namespace {

// Both replies are read in the same turn; the first listener restarts the
// other request, whose earlier reply must then be dropped.
TEST(HttpClientLifetimeTest, ARestartedRequestIgnoresItsEarlierReply) {
    svtest::TestHttpServer server;
    server.reply("/a", {200, "a", "text/plain", 300});
    server.reply("/b", {200, "b", "text/plain", 300});
    server.reply("/later", {200, "later", "text/plain", 100});
    rt::Loop loop(std::make_shared<rt::ManualClock>());
    rt::HttpClient client(loop);
    EventTrace ta, tb;
    auto a = traced(std::make_shared<rt::HttpRequest>(server.url("/a")), ta);
    auto b = traced(std::make_shared<rt::HttpRequest>(server.url("/b")), tb);
    // Stays null until the first completion, then names the request that was started again. It
    // also makes the restart happen once, since the restarted request's own completion calls a
    // listener too.
    rt::HttpRequest* restarted = nullptr;
    auto restart = [&](rt::HttpRequest* other, const std::shared_ptr<rt::HttpRequest>& otherPtr) {
        // A weak pointer is captured because each request's listener refers to the other request;
        // shared pointers would form a cycle and neither would be freed.
        return [&, other, weak = std::weak_ptr<rt::HttpRequest>(otherPtr)](rt::Event&) {
            if (restarted) return;
            restarted = other;
            // Cancelling comes first because a request that is still running cannot be started
            // again.
            other->cancel();
            other->setUrl(server.url("/later"));
            EXPECT_TRUE(client.start(weak.lock()).ok);
        };
    };
    a->addEventListener(rt::Event::COMPLETE, restart(b.get(), b));
    b->addEventListener(rt::Event::COMPLETE, restart(a.get(), a));
    ASSERT_TRUE(client.start(a).ok);
    ASSERT_TRUE(client.start(b).ok);
    // Send both (the replies are held back), then let both replies reach
    // their sockets before the loop looks again.
    for (int i = 0; i < 200 && server.requestCount() < 2; ++i) {
        // Each turn gives the client a chance to send. The loop stops as soon as both requests
        // have reached the server, normally well before the 300 ms hold on the replies is over.
        loop.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(server.requestCount(), 2u);
    ASSERT_TRUE(ta.events.empty() && tb.events.empty());
    // Twice the 300 ms hold, with the loop left untouched, so both replies are waiting when the
    // next drain looks. The manual clock does not move during the sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    loop.drain();
    ASSERT_NE(restarted, nullptr);
    ASSERT_TRUE(svtest::waitForReplies(loop, client, [&] { return ta.finished() && tb.finished(); }, 5000));
    // Which reply is handled first is not fixed, so the traces are sorted out by the request that
    // was restarted.
    EventTrace& again = restarted == a.get() ? ta : tb;
    EventTrace& first = restarted == a.get() ? tb : ta;
    EXPECT_EQ(first.events, (std::vector<std::string>{"status:200", "complete"}));
    // Had the earlier reply been delivered as well, a second status and completion would stand in
    // this trace.
    EXPECT_EQ(again.events, (std::vector<std::string>{"status:200", "complete"}));
    EXPECT_EQ(restarted->body(), "later");
}

} // namespace
