#pragma once
// The four account scripts the login roads ask before the server paths
// exist: GET requests at fixed addresses in the application server's JSON
// folder, each value URL-encoded in the query, no body; the guest's secret
// goes with each as `client_key` ("null" while there is none).
// Replies are bare values. A request that fails (an I/O error, an HTTP
// status outside 2xx, or one that cannot start) writes a trace line and
// runs the failure callback, when given, instead of the reply callback.
// Replies arriving after the instance is gone are dropped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace rt {
class HttpRequest;
class FormFields;
} // namespace rt

namespace game {

class AccountScripts : public std::enable_shared_from_this<AccountScripts> {
public:
    using Reply = std::function<void(const std::string& body)>;
    using Failed = std::function<void(const std::string& why)>;

    ~AccountScripts();

    // The guest's secret sent with every script from now on ("" for none).
    void setClientKey(const std::string& key) { clientKey_ = key; }

    // "orl_get_device_userid.php": "0", or the account id and nickname joined by "#".
    void getDeviceUserId(const std::string& deviceId, Reply reply, Failed failed = {});
    // "orl_deviceid_insert.php": a JSON value, "1" for a new guest account.
    void insertDeviceId(const std::string& deviceId, const std::string& name, Reply reply, Failed failed = {});
    // "orl_name_update.php": renames the guest account; the reply is not read.
    void updateName(const std::string& deviceId, const std::string& name);
    // "orl_userid.php": a JSON number or text, "0" for none.
    void getUserIdByEmail(const std::string& email, Reply reply, Failed failed = {});

    // A reply of orl_get_device_userid.php as text: the content of a JSON
    // text, the digits of a JSON number, else the body itself, trimmed.
    static std::string readDeviceUserReply(const std::string& body);
    // A JSON value's text ("1", "0", "123..."): nothing when the body is not JSON.
    static bool readJsonText(const std::string& body, std::string& out);

    std::size_t inFlight() const { return requests_.size(); }

private:
    void get(const std::string& script, const rt::FormFields& query, Reply reply, Failed failed);
    std::string clientKey_;
    std::uint64_t next_ = 0;
    std::map<std::uint64_t, std::shared_ptr<rt::HttpRequest>> requests_;
};

} // namespace game
