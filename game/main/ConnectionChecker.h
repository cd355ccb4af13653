#pragma once
// One check of the game server's heartbeat script: a GET of the JSON
// folder's "orlenz_heartbeat.php" with no parameters, read as text. The
// outcome is exactly one event: "success" when a non-empty text came back,
// "error" for an empty reply, an I/O error (an HTTP status outside 2xx
// included) or a request that cannot start (then inside check() itself).
// A checker is used once.
#include "rt/core/EventDispatcher.h"

#include <memory>
#include <string>

namespace rt {
class HttpRequest;
}

namespace game {

class ConnectionChecker : public rt::EventDispatcher, public std::enable_shared_from_this<ConnectionChecker> {
public:
    static inline const std::string EVENT_SUCCESS = "success";
    static inline const std::string EVENT_ERROR = "error";

    ConnectionChecker();
    ~ConnectionChecker() override;

    const std::string& urlToCheck() const { return _urlToCheck; }
    void check();
    bool pending() const { return request_ != nullptr; }

private:
    void finish(const std::string& type);
    std::string _urlToCheck;
    std::shared_ptr<rt::HttpRequest> request_;
    bool used_ = false;
};

} // namespace game
