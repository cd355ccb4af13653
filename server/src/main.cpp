// stylvane-server: answers the game's scripts and serves its resources.

#include "server/src/Options.h"
#include "server/src/Server.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

// Exits with 0 after a signal, 1 on an exception and 2 when faults are asked for off loopback;
// parseOptions sets the code when it ends the run itself.
int main(int argc, char** argv) {
    svs::Options options;
    int exitCode = 0;
    if (!svs::parseOptions(argc, argv, options, exitCode)) return exitCode;

    // Wait for SIGINT/SIGTERM on this thread; the server's threads inherit
    // the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must precede the Server: a thread started earlier would keep the old mask and could take the
    // signal, ending the process without stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        if (options.config.faultsEnabled && !svs::isLoopbackHost(options.host)) {
            std::fprintf(stderr, "stylvane-server: faults on demand need a loopback --host\n");
            return 2;
        }
        svs::Server server(options.config);
        int port = server.start(options.host, options.port);
        if (options.config.dataDir.empty())
            std::fprintf(stderr, "stylvane-server: no resource folder found; resources answer 404\n");
        std::printf("stylvane-server listening on http://%s:%d\n", options.host.c_str(), port);
        // A piped stdout is buffered, and the thread now blocks, so the line with the chosen port
        // would otherwise stay unseen.
        std::fflush(stdout);
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stylvane-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
