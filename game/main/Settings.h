#pragma once
// What a deployer changes without rebuilding: the hosts of the game server,
// the resource server, the picture host and the catalog host; the protocol;
// the social network's application ID and hosts; the push identifiers; the
// game's web site; the ids whose music starts muted. Read from one JSON file
// (docs/settings.md), then optionally pointed at one server by `--server`.
//
// Scheme rule: the protocol setting may be "http://" only for loopback hosts.
// Every address of a host that is not loopback is built with https, whatever
// the protocol setting says, and no address is ever turned from https into
// http.
#include <optional>
#include <string>
#include <vector>

namespace game {

class Settings {
public:
    // By default every host is the local game server on loopback, where it
    // listens when started without options.
    std::string protocol = "http://";
    // host or host:port, no scheme, no path
    std::string applicationHost = "127.0.0.1:8080";
    std::string resourceHost = "127.0.0.1:8080";
    std::string pictureHost = "127.0.0.1:8080";
    std::string catalogHost = "127.0.0.1:8080";

    std::string socialAppId = "100000000000001";
    std::string socialGraphHost = "graph.social.example";
    std::string socialWebHost = "www.social.example";
    std::string socialAppPage = "apps.social.example/stylvane";
    // The game's app-link address, which the app invites carry.
    std::string socialAppLink = "apps.social.example/stylvane/applink";

    std::string pushAppId = "00000000-0000-4000-8000-000000000000";
    std::string pushProjectNumber = "100000000001";

    // The game's web site: a full address without a trailing slash.
    std::string webSite = "https://www.stylvane.example";

    std::vector<std::string> muteIds;

    // The "device" member of the file, kept as JSON text for the device stand-ins.
    std::string deviceJson = "{}";

    // Parses and validates a settings text. Members left out keep their
    // defaults. Nothing, with the reason in *error, for a text that is not a
    // JSON object, a member of the wrong type, or a value that fails its check.
    static std::optional<Settings> parse(const std::string& text, std::string* error = nullptr);
    // Reads and parses a file (at most 64 KiB).
    static std::optional<Settings> load(const std::string& path, std::string* error = nullptr);

    // `--server URL`: "http://HOST:PORT" or "https://HOST[:PORT]", no path.
    // Points the four hosts at that server and takes its scheme. Plain http
    // is accepted only for a loopback host. False, with the reason, otherwise.
    bool pointAtServer(const std::string& url, std::string* error = nullptr);

    // "https://", or "http://" when the protocol setting is http and the host is loopback.
    std::string schemeFor(const std::string& host) const;

    // 127.0.0.0/8, ::1 (bracketed or not) and localhost, with or without a port.
    static bool isLoopback(const std::string& hostAndPort);
    // A host name or address with an optional port: letters, digits, '.', '-',
    // or a bracketed IPv6 address; a port of 1 to 65535.
    static bool isValidHost(const std::string& hostAndPort);
};

} // namespace game
