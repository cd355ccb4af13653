/*
 * Runs the game's HTTP server. Construction checks the secret, opens and migrates the database,
 * seeds it if asked and sets up the routes; start() then binds the port and leaves the listening
 * to a thread, which stop() ends and joins. A script request goes from its folder's route through
 * scriptFor() and the field limit to answer(), which runs the handler and turns its result or
 * exception into a reply. Resources are read from the data folder, player pictures from the
 * uploads table. When faults are enabled, they can replace, delay or drop an answer.
 */
#include "server/src/Server.h"

#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Faults.h"
#include "server/src/Fields.h"
#include "server/src/HttpFront.h"
#include "server/src/Identity.h"
#include "server/src/Rules.h"
#include "server/src/Schema.h"
#include "server/src/ScriptTable.h"
#include "server/src/Seed.h"
#include "server/src/StoredText.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <unordered_map>
#include <sstream>
#include <stdexcept>

namespace svs {

namespace fs = std::filesystem;

namespace {

// 4,194,304 bytes. The front's limits, the library's own limit and the POST readers below share
// this cap.
constexpr std::size_t kMaxPayload = 4 * 1024 * 1024;

// The accepted host ends up in the addresses that resourceRoot() builds, so slashes, quotes,
// spaces and the like are refused. Brackets and colons are needed for forms such as "[::1]:8080".
bool validHostHeader(const std::string& h) {
    if (h.empty() || h.size() > 255) return false;
    for (char c : h) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                  c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

// A resource path that stays inside the data folder: no "..", no empty or
// hidden pieces, only plain file-name characters.
std::optional<std::string> safeResourcePath(std::string_view path) {
    // Rebuilt piece by piece with single slashes and none at the ends: "//swf/decor/" becomes
    // "swf/decor". A path of slashes alone leaves this empty and is refused.
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i; // "//swf/decor/" is a valid address
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view piece = path.substr(i, end - i);
        if (!piece.empty()) {
            // The leading-dot test covers ".", ".." and hidden names at once; a dot further on, as
            // in "a.png", is fine.
            if (piece.front() == '.' || piece.size() > 128) return std::nullopt;
            for (char c : piece) {
                bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                          c == '-' || c == '.';
                if (!ok) return std::nullopt;
            }
            if (!out.empty()) out += '/';
            out += piece;
        }
        i = end;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// The extension is compared case by case, so "a.PNG" gets the general binary type, as does a name
// without a dot.
std::string contentTypeFor(const std::string& path) {
    auto dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "mp3") return "audio/mpeg";
    if (ext == "json") return "application/json";
    if (ext == "xml") return "text/xml";
    return "application/octet-stream";
}

} // namespace

// A numeric loopback address (127.0.0.0/8 or ::1), or "localhost"; a name
// that only looks like one ("127.x.example") may resolve to any address.
bool isLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

// Member order matters. `config` and `systemClock` come before `clock` and `db`, whose
// initialisers use them, and `http` is destroyed before the scripts, faults and database that its
// routes use.
struct Server::Impl {
    ServerConfig config;
    SystemClock systemClock;
    const Clock* clock;
    Database db;
    Faults faults;
    ScriptTable scripts;
    HttpFront http;
    // The last week whose contest openWeek() has opened; -1 means none yet in this process.
    std::atomic<std::int64_t> openedWeek{-1};
    fs::path dataRoot; // the data folder with every link resolved
    // Points into the vector inside `scripts`, so no script may be added once setup() has run.
    std::unordered_map<std::string, const ScriptSpec*> byPath;

    // checked() runs in the first initialiser, so an unusable secret throws before the database is
    // opened.
    explicit Impl(ServerConfig c)
        : config(checked(std::move(c))), clock(config.clock ? config.clock : &systemClock),
          db(config.dbPath, std::max(2, config.threads)), http(frontLimits(config)) {
        // The migration comes first because mending and seeding both work on the tables it
        // provides.
        migrate(db);
        if (int n = mendStoredText(db))
            std::fprintf(stderr, "stylvane-server: mended %d stored texts that were not well-formed UTF-8\n", n);
        if (config.seed) seedIfEmpty(db, clock->nowMs());
        std::error_code ec;
        // A data folder that cannot be resolved does not stop the server: dataRoot stays empty,
        // insideDataRoot() then refuses each path, and resources answer 404.
        if (!config.dataDir.empty()) dataRoot = fs::canonical(config.dataDir, ec);
        if (ec) dataRoot.clear();
        addAllScripts(scripts);
        std::set<std::string> names;
        for (const auto& desc : scripts.scripts()) names.insert(desc.name);
        faults.knowScripts(std::move(names));
        for (const auto& desc : config.faultSpecs) faults.add(desc);
        setup();
    }

    // The floor of two threads matches the figure passed to the database above; change them
    // together.
    static FrontLimits frontLimits(const ServerConfig& c) {
        FrontLimits l;
        l.threads = std::max(2, c.threads);
        l.idleMs = c.idleMs;
        l.requestMs = c.requestMs;
        l.bodyMax = kMaxPayload;
        return l;
    }

    // Anyone may derive the tokens of an empty or placeholder secret.
    static ServerConfig checked(ServerConfig c) {
        if (c.socialSecret.empty() || c.socialSecret == "null")
            throw std::invalid_argument("the social-network secret must not be empty or \"null\" (give "
                                        "--social-secret, $STYLVANE_SOCIAL_SECRET, or a game settings file with "
                                        "social.tokenSecret)");
        return c;
    }

    // A missing or unacceptable Host header falls back to the loopback address, so links in
    // replies always have a usable form.
    std::string hostOf(const httplib::Request& req) const {
        std::string h = req.get_header_value("Host");
        return validHostHeader(h) ? h : "127.0.0.1";
    }

    // Answers in place of the script or route, unless the fault is a delay
    // (then the normal answer follows) or a drop (the script runs and stores
    // its change, and its answer is never sent). `form` is null for a route.
    static bool applyFault(const Fault& fault, const ReplyForm* form, httplib::Response& res) {
        switch (fault.mode) {
        case FaultMode::Close:
            // Headers go out, then the connection closes before the
            // promised body: the client sees a broken transfer.
            res.set_content_provider(64, "text/plain",
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return true;
        case FaultMode::Http:
            res.status = fault.value;
            res.set_content("", "text/plain");
            return true;
        // A route has no reply form of its own, so its error is written in the Code form.
        case FaultMode::Status: {
            Reply r = errorReply(form ? *form : ReplyForm::Code, fault.value, "fault on demand");
            res.status = r.http;
            res.set_content(r.body, r.contentType.c_str());
            return true;
        }
        case FaultMode::Garbage:
            res.set_content("{<\x01 not a reply", "text/plain");
            return true;
        case FaultMode::Delay:
            // The value is in milliseconds and the wait holds the thread that serves this request:
            // 1500 blocks it for a second and a half.
            std::this_thread::sleep_for(std::chrono::milliseconds(fault.value));
            return false;
        case FaultMode::Drop:
            HttpFront::dropReply();
            return false;
        }
        return false;
    }

    // True means the answer is already written and the caller must return. A delay or drop gives
    // false, and the route carries on.
    bool routeFault(const httplib::Request& req, httplib::Response& res) {
        if (!config.faultsEnabled) return false;
        auto fault = faults.takeForPath(req.path);
        return fault && applyFault(*fault, nullptr, res);
    }

    // Faults are taken before the handler runs, so a fault that answers by itself leaves the
    // stored data unchanged. Otherwise each outcome, thrown or returned, ends in one Reply written
    // at the bottom.
    void answer(const ScriptSpec& desc, const httplib::Request& req, std::multimap<std::string, std::string> params,
                const std::string& body, httplib::Response& res) {
        if (config.faultsEnabled)
            if (auto fault = faults.take(desc.name); fault && applyFault(*fault, &desc.form, res)) return;
        Reply reply;
        try {
            std::int64_t now = clock->nowMs();
            // Inside the try block, so that a failed write of the new contest is answered in the
            // script's own reply form.
            openWeek(now);
            Fields fields(std::move(params));
            // The context refers to `fields`, `body` and the request without owning them, so a
            // handler must not keep it beyond its call.
            ScriptContext ctx{req, fields, db, config, now, hostOf(req), body};
            reply = desc.handler(ctx);
        } catch (const FieldError& e) {
            reply = errorReply(desc.form, code::kGeneral, e.what(), 400);
        } catch (const ScriptError& e) {
            reply = errorReply(desc.form, e.status(), e.what(), e.http());
        } catch (const std::exception& e) {
            // The details go to the log only; the client is told just "server error".
            std::fprintf(stderr, "stylvane-server: %s failed: %s\n", desc.name.c_str(), e.what());
            reply = errorReply(desc.form, code::kGeneral, "server error", 500);
        }
        res.status = reply.http;
        res.set_content(reply.body, reply.contentType.c_str());
    }

    // Compares whole path components, not characters. With the root /srv/data, /srv/data/a.png is
    // inside, while /srv/database/a.png differs at the second component. The root itself is
    // refused too, since nothing follows it.
    bool insideDataRoot(const fs::path& real) const {
        if (dataRoot.empty()) return false;
        auto [root, at] = std::mismatch(dataRoot.begin(), dataRoot.end(), real.begin(), real.end());
        return root == dataRoot.end() && at != real.end();
    }

    // A new week's contest is opened by a write of its own before any script
    // sees that week, so that no read has to write it.
    void openWeek(std::int64_t now) {
        std::int64_t week = weekIndex(now);
        // The usual case costs one atomic load. Two threads may both get past this check when a
        // week begins, so currentContest() has to bear being called twice for one week.
        if (openedWeek.load(std::memory_order_acquire) == week) return;
        db.transaction([&](Tx& tx) { currentContest(tx, now); });
        // Stored only after the transaction returns: if that throws, the old week stays and the
        // next request tries again.
        openedWeek.store(week, std::memory_order_release);
    }

    void serveResource(const httplib::Request& req, httplib::Response& res) {
        if (routeFault(req, res)) return;
        auto rel = safeResourcePath(req.matches[1].str());
        if (config.dataDir.empty() || !rel) {
            res.status = 404;
            return;
        }
        fs::path file = fs::path(config.dataDir) / *rel;
        std::error_code ec;
        // A link is followed only while it stays inside the data folder.
        fs::path real = fs::canonical(file, ec);
        // Checked on the resolved path, after links are followed; a missing file, a folder and a
        // link leading outside all give the same 404.
        if (ec || !insideDataRoot(real) || !fs::is_regular_file(real, ec)) {
            res.status = 404;
            return;
        }
        file = real;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        // The type follows the requested name, not the target of a link. The file has been read
        // whole into memory by now.
        res.set_content(data.str(), contentTypeFor(*rel).c_str());
    }

    // Pictures made by players: boutique thumbnails by owner, look pictures
    // by the name their upload returned.
    void serveUpload(const httplib::Request& req, httplib::Response& res) {
        if (routeFault(req, res)) return;
        auto rel = safeResourcePath(req.matches[1].str());
        std::optional<std::vector<unsigned char>> data;
        if (rel) {
            std::string path = *rel;
            db.read([&](Tx& tx) {
                const std::string thumbs = "my_boutique_thumbs/";
                const std::string looks = "looks/";
                // The size test asks for at least one character between the folder and ".png",
                // which also keeps the length below from wrapping.
                if (path.rfind(thumbs, 0) == 0 && path.size() > thumbs.size() + 4 &&
                    path.compare(path.size() - 4, 4, ".png") == 0) {
                    // For "my_boutique_thumbs/ab.png" the prefix is 19 characters and the path 25,
                    // so 25 - 19 - 4 = 2 characters remain: "ab", the owner's user key.
                    std::string key = path.substr(thumbs.size(), path.size() - thumbs.size() - 4);
                    auto s = tx.prepare("SELECT u.data FROM uploads u JOIN accounts a ON a.id = u.account_id "
                                        "WHERE a.user_key = ? AND u.kind = 'thumb' ORDER BY u.created_ms DESC LIMIT 1");
                    s.bindAll(key);
                    if (s.step()) data = s.blob(0);
                } else if (path.rfind(looks, 0) == 0) {
                    auto s = tx.prepare("SELECT data FROM uploads WHERE name = ? AND kind = 'look'");
                    // Unlike a thumbnail's key, the look's name is matched with its extension,
                    // exactly as it stands after "looks/".
                    s.bindAll(path.substr(looks.size()));
                    if (s.step()) data = s.blob(0);
                }
            });
        }
        // Still unset for a refused path, another folder or a picture that is not stored.
        if (!data) {
            res.status = 404;
            return;
        }
        res.set_content(std::string(data->begin(), data->end()), "image/png");
    }

    // Answers loopback clients only. A POST changes the faults first and then gets the same
    // listing as a GET, so the caller sees the result.
    void faultControl(const httplib::Request& req, httplib::Response& res) {
        if (!isLoopbackHost(req.remote_addr)) {
            res.status = 403;
            return;
        }
        std::string script = req.get_param_value("script");
        std::string desc = req.get_param_value("fault");
        try {
            if (req.method != "POST") {
                // listing only
            } else if (script == "*" && desc == "clear") faults.clearAll();
            else if (!script.empty() && desc == "clear") faults.clear(script);
            else if (!script.empty() && !desc.empty()) faults.set(script, Faults::parse(desc));
            else throw std::invalid_argument("give script and fault");
        } catch (const std::exception& e) {
            res.status = 400;
            res.set_content(e.what(), "text/plain");
            return;
        }
        nlohmann::json list = nlohmann::json::object();
        for (const auto& [name, f] : faults.list())
            list[name] = {{"mode", faultModeName(f.mode)}, {"value", f.value}, {"remaining", f.remaining}};
        res.set_content(jsonText(list), "application/json");
    }

    static void tooManyFields(const ScriptSpec& desc, httplib::Response& res) {
        Reply r = errorReply(desc.form, code::kGeneral, "too many fields", 400);
        res.status = r.http;
        res.set_content(r.body, r.contentType.c_str());
    }

    // The script a path names, if it answers that method.
    const ScriptSpec* scriptFor(const httplib::Request& req, unsigned method) const {
        // The method is one bit of the script's mask: kGetOrPost is 3, and 3 & kGet is 2, so it
        // matches. A known path with the wrong method gives null, which the routes answer with
        // 404.
        auto it = byPath.find(req.path);
        return it != byPath.end() && (it->second->methods & method) ? it->second : nullptr;
    }

    void setup() {
        // One route per folder, the script looked up by its path: the
        // library tries its routes' patterns one after the other.
        std::set<std::string> folders;
        for (const auto& desc : scripts.scripts()) {
            // If two scripts share a folder and name, the one registered later takes the path.
            byPath[desc.folder + desc.name] = &desc;
            folders.insert(desc.folder);
        }
        for (const auto& folder : folders) {
            // Matches exactly one piece after the folder, so "/testing/json/a" fits and
            // "/testing/json/a/b" does not. The folder is used as a regular expression here, so
            // special characters in it would act as such.
            std::string pattern = folder + "[^/]+";
            http.Get(pattern, [this](const httplib::Request& req, httplib::Response& res) {
                const ScriptSpec* s = scriptFor(req, kGet);
                if (!s) {
                    res.status = 404;
                    return;
                }
                if (req.params.size() > config.maxFields) return tooManyFields(*s, res);
                answer(*s, req, {req.params.begin(), req.params.end()}, req.body, res);
            });
            // POST bodies are read here rather than by the library, which
            // caps form bodies far below what a trace log needs.
            http.Post(pattern, [this](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& reader) {
                const ScriptSpec* s = scriptFor(req, kPost);
                if (!s) {
                    res.status = 404;
                    return;
                }
                // Fields come form-encoded (or raw for uploads); a
                // multipart body is refused. It is read and dropped first
                // (within the size cap), so that no part of it is taken
                // for the next request on a kept-alive connection.
                if (req.is_multipart_form_data()) {
                    std::size_t seen = 0;
                    reader([](const httplib::MultipartFormData&) { return true; },
                           [&](const char*, std::size_t n) {
                               seen += n;
                               return seen <= kMaxPayload;
                           });
                    // The reader gives up at the cap and may leave bytes unread, so the connection
                    // is not used again.
                    res.set_header("Connection", "close");
                    Reply r = errorReply(s->form, code::kGeneral, "multipart bodies are not taken", 400);
                    res.status = r.http;
                    res.set_content(r.body, r.contentType.c_str());
                    return;
                }
                std::string body;
                bool complete = reader([&](const char* data, std::size_t n) {
                    // Tested before appending, so the body never grows past the cap. Returning
                    // false ends the read, and the request is answered with 413.
                    if (body.size() + n > kMaxPayload) return false;
                    body.append(data, n);
                    return true;
                });
                if (!complete) {
                    Reply r = errorReply(s->form, code::kGeneral, "request too large", 413);
                    res.status = r.http;
                    res.set_content(r.body, r.contentType.c_str());
                    return;
                }
                // Must precede the subtraction below, which would wrap if the query alone had more
                // fields than allowed.
                if (req.params.size() > config.maxFields) return tooManyFields(*s, res);
                std::multimap<std::string, std::string> params(req.params.begin(), req.params.end());
                // Only the start of the header is compared, so a "; charset=UTF-8" after it does
                // no harm. With a limit of 100 and 30 query fields, the body may add 70. Other
                // bodies are not parsed and reach the handler raw.
                if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0 &&
                    !parseUrlEncoded(body, params, config.maxFields - req.params.size()))
                    return tooManyFields(*s, res);
                answer(*s, req, std::move(params), body, res);
            });
        }
        http.Get(R"(/stylvane/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            serveResource(req, res);
        });
        http.Get(R"(/testing/images/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            serveUpload(req, res);
        });
        // Without faults enabled the control address is not registered at all.
        if (config.faultsEnabled) {
            auto control = [this](const httplib::Request& req, httplib::Response& res) { faultControl(req, res); };
            http.Get("/__faults", control);
            http.Post("/__faults", control);
        }
        http.set_payload_max_length(kMaxPayload);
        // The library takes whole seconds: 2500 ms becomes 2, and 400 ms would become 0, so it is
        // raised to 1.
        http.set_keep_alive_timeout(std::max(1, config.idleMs / 1000));
        http.set_tcp_nodelay(true);
        // Catches what escapes a route outside answer(), such as a failed database read in
        // serveUpload().
        http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            res.set_content("-1", "text/plain");
        });
        if (config.logRequests)
            http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
                // The path only: queries and bodies may carry the access token.
                std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
            });
    }
};

Server::Server(ServerConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

Server::~Server() { stop(); }

// Binds on the calling thread, so a failure is thrown here and the real port is known on return.
// Port 0 lets the system choose one. Call it again only after stop() or wait() has joined the
// listener, since assigning over a running std::thread ends the process.
int Server::start(const std::string& host, int port) {
    if (impl_->config.faultsEnabled && !isLoopbackHost(host))
        throw std::runtime_error("faults on demand are only available on a loopback host");
    if (port == 0) port_ = impl_->http.bind_to_any_port(host);
    else port_ = impl_->http.bind_to_port(host, port) ? port : -1;
    // Covers both ways of binding: a failed fixed port was turned into -1 above.
    if (port_ <= 0) throw std::runtime_error("cannot bind " + host + ":" + std::to_string(port));
    listener_ = std::thread([this] { impl_->http.listen_after_bind(); });
    return port_;
}

// Blocks until the listening ends; returns at once if the server was not started or has already
// been joined.
void Server::wait() {
    if (listener_.joinable()) listener_.join();
}

// stop() makes the listening call return, which lets the join finish; shutdown() follows once that
// thread is gone. The destructor calls this again, so a second call must find nothing left to
// join. It has to run before impl_ goes, as the thread uses it.
void Server::stop() {
    if (impl_) impl_->http.stop();
    if (listener_.joinable()) listener_.join();
    if (impl_) impl_->http.shutdown();
}

// Both references point into impl_ and are valid only as long as the Server.
Database& Server::database() { return impl_->db; }
Faults& Server::faults() { return impl_->faults; }

} // namespace svs
