/*
 * Sends requests that are expected to work and compares both ends: what the server recorded as
 * method, path, query, headers and body, and what the request reported as events, status and
 * reply. It covers the encoding of forms and queries, binary bodies, the split between success and
 * error statuses, parallel transfers, reuse of connections and starting a request again from its
 * own listener.
 */
#include "tests/runtime/net/HttpFixture.h"

#include <chrono>

namespace {

TEST_F(HttpTest, FormPostArrivesByteForByte) {
    server.reply("/save.php", {200, "status=ok"});
    EventTrace trace;
    auto req = request("/save.php", trace);
    rt::FormFields fields;
    // The note holds characters that would break the form if sent as they are: & becomes %26, =
    // becomes %3D, / becomes %2F, and the two UTF-8 bytes of the last letter become %C3%BC. A
    // space is sent as a plus sign.
    fields.add("user_id", 42).add("name", "Ann Lee").add("note", "a&b=c/\xC3\xBC").add("x", -1.25).add("flag", true);
    req->setForm(fields);
    start(req);
    ASSERT_TRUE(waitFor(trace));

    EXPECT_EQ(trace.events, (std::vector<std::string>{"status:200", "complete"}));
    EXPECT_EQ(req->status(), 200);
    EXPECT_EQ(req->body(), "status=ok");
    auto recs = server.requests();
    // A single record also shows that the form was sent once and not repeated.
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].method, "POST");
    EXPECT_EQ(recs[0].path, "/save.php");
    EXPECT_EQ(recs[0].body, "user_id=42&name=Ann+Lee&note=a%26b%3Dc%2F%C3%BC&x=-1.25&flag=true");
    EXPECT_EQ(recs[0].header("content-type"), "application/x-www-form-urlencoded");
    // An independent decoder reads the same fields back.
    EXPECT_EQ(recs[0].form, (std::multimap<std::string, std::string>{
                                {"flag", "true"}, {"name", "Ann Lee"}, {"note", "a&b=c/\xC3\xBC"}, {"user_id", "42"},
                                {"x", "-1.25"}}));
}

TEST_F(HttpTest, GetCarriesItsQuery) {
    server.reply("/data.php", {200, "{\"a\":1}", "application/json"});
    EventTrace trace;
    auto req = traced(std::make_shared<rt::HttpRequest>(server.url("/data.php?time=5")), trace);
    // The URL already has a query, so these fields must be joined to it with & and not with a
    // second question mark. The twenty-digit id is passed as text, since a floating-point number
    // would lose its last digits.
    req->query().add("session", "a b").add("id", "12345678901234567890");
    start(req);
    ASSERT_TRUE(waitFor(trace));
    EXPECT_EQ(trace.events.back(), "complete");
    EXPECT_EQ(req->body(), "{\"a\":1}");
    auto recs = server.requests();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].method, "GET");
    EXPECT_EQ(recs[0].query, "time=5&session=a+b&id=12345678901234567890");
    EXPECT_EQ(recs[0].body, "");
}

TEST_F(HttpTest, RawBodyWithContentTypeAndQueryFields) {
    server.reply("/png_encoder.php", {200, "{\"status\":0}"});
    // Binary bytes, NULs included, and long enough that a client might ask "Expect: 100-continue".
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // Runs through every byte value, 0 to 255, more than eleven times; with the 8 leading bytes
    // the body is 3008 bytes long.
    for (int i = 0; i < 3000; ++i) png.push_back(char(i % 256));
    EventTrace trace;
    auto req = request("/png_encoder.php", trace);
    // Setting a body is enough to turn the request into a POST, as the recorded method shows.
    req->setBody(png, "application/octet-stream");
    req->query().add("client_key", "null").add("session", "tok+en").add("user_id", 7);
    start(req);
    ASSERT_TRUE(waitFor(trace));
    EXPECT_EQ(trace.events.back(), "complete");
    auto recs = server.requests();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].method, "POST");
    EXPECT_EQ(recs[0].body, png);
    EXPECT_EQ(recs[0].header("content-type"), "application/octet-stream");
    // The empty string means that no such header arrived, so the client did not ask for permission
    // before sending the body.
    EXPECT_EQ(recs[0].header("expect"), "");
    // The plus in the session value has to travel as %2B, because a bare plus in a query is read
    // back as a space.
    EXPECT_EQ(recs[0].query, "client_key=null&session=tok%2Ben&user_id=7");
    EXPECT_EQ(recs[0].queryFields.find("session")->second, "tok+en");
    EXPECT_TRUE(recs[0].form.empty());
}

// A status the server sends and the full list of events it must lead to.
struct StatusCase {
    int status;
    std::vector<std::string> events;
};

TEST_F(HttpTest, StatusComesFirstAndOnly2xxCompletes) {
    const StatusCase cases[] = {
        {200, {"status:200", "complete"}},
        {201, {"status:201", "complete"}},
        {204, {"status:204", "complete"}},
        {304, {"status:304", "error"}},
        {404, {"status:404", "error"}},
        {500, {"status:500", "error"}},
        {503, {"status:503", "error"}},
    };
    for (const auto& c : cases) {
        std::string path = "/s" + std::to_string(c.status);
        // HTTP allows no body in 204 and 304 replies, so those two are sent empty.
        server.reply(path, {c.status, c.status == 204 || c.status == 304 ? "" : "body"});
        EventTrace trace;
        auto req = request(path, trace);
        start(req);
        ASSERT_TRUE(waitFor(trace)) << c.status;
        EXPECT_EQ(trace.events, c.events) << c.status;
        EXPECT_EQ(req->status(), c.status);
        if (trace.events.back() == "error") {
            // For a reply outside 2xx the error id is the HTTP status itself, unlike a failed
            // transfer, where it is a curl code.
            EXPECT_EQ(trace.errorId, c.status);
            EXPECT_NE(trace.errorText.find(std::to_string(c.status)), std::string::npos) << trace.errorText;
        }
    }
}

TEST_F(HttpTest, RepliesArriveInTheOrderTheyAreReady) {
    // The requests start in the order A, B, C, but their delays of 800, 50 and 400 ms make them
    // finish as B, C, A.
    server.reply("/slow", {200, "A", "text/plain", 800});
    server.reply("/fast", {200, "B", "text/plain", 50});
    server.reply("/mid", {200, "C", "text/plain", 400});
    std::vector<std::string> order;
    std::vector<std::shared_ptr<rt::HttpRequest>> reqs;
    for (const char* path : {"/slow", "/fast", "/mid"}) {
        auto req = std::make_shared<rt::HttpRequest>(server.url(path));
        // The listener takes a raw pointer because a shared one, stored inside its own request,
        // would keep that request alive for good. The reqs vector does the owning.
        rt::HttpRequest* raw = req.get();
        req->addEventListener(rt::Event::COMPLETE, [&order, raw](rt::Event&) { order.push_back(raw->body()); });
        start(req);
        reqs.push_back(req);
    }
    EXPECT_EQ(client.inFlight(), 3u);
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(loop.runUntil([&] { return order.size() == 3; }, 5000));
    double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A"}));
    // All three were in flight together: one after another would take 1250 ms.
    EXPECT_LT(elapsed, 1200);
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST_F(HttpTest, ConnectionsAreKeptAlive) {
    server.reply("/ping", {200, "pong"});
    for (int i = 0; i < 5; ++i) {
        EventTrace trace;
        auto req = request("/ping", trace);
        req->setForm(rt::FormFields{{"n", std::to_string(i)}});
        start(req);
        // Each request finishes before the next one starts, so a single connection can serve them
        // in turn.
        ASSERT_TRUE(waitFor(trace));
        ASSERT_EQ(trace.events.back(), "complete");
    }
    EXPECT_EQ(server.requestCount(), 5u);
    // Five posts over one accepted connection show that it was reused each time.
    EXPECT_EQ(server.connectionsAccepted(), 1u);
}

TEST_F(HttpTest, ARequestCanBeStartedAgainFromItsErrorListener) {
    server.reply("/flaky", {500, "no"});
    server.reply("/ok", {200, "yes"});
    auto req = std::make_shared<rt::HttpRequest>(server.url("/flaky"));
    std::vector<std::string> seen;
    // By the time the listener runs, the request must already count as ended, or start() would
    // refuse it as still running. The captures are references, so the request does not own itself.
    req->addEventListener(rt::IOEvents::IO_ERROR, [&](rt::Event&) {
        seen.push_back("error");
        req->setUrl(server.url("/ok"));
        EXPECT_TRUE(client.start(req).ok);
    });
    req->addEventListener(rt::Event::COMPLETE, [&](rt::Event&) { seen.push_back("complete:" + req->body()); });
    start(req);
    ASSERT_TRUE(loop.runUntil([&] { return seen.size() == 2; }, 5000));
    EXPECT_EQ(seen, (std::vector<std::string>{"error", "complete:yes"}));
    // The state belongs to the second run; nothing of the failed first one remains in it.
    EXPECT_EQ(req->state(), rt::HttpRequest::State::Done);
}

} // namespace
