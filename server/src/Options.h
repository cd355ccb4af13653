#pragma once
// The command line of stylvane-server.

#include "server/src/ServerConfig.h"

#include <string>

namespace svs {

struct Options {
    ServerConfig config;
    std::string host = "127.0.0.1";
    int port = 8080;
};

// Parses argv; on --help or an error prints and returns the exit code in
// exitCode (and false).
bool parseOptions(int argc, char** argv, Options& out, int& exitCode);

} // namespace svs
