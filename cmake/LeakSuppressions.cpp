// Linked into every program and test of the sanitizer build. These libraries keep
// one-time allocations for the life of the process: fontconfig frees its
// configuration only in FcFini and SDL its per-thread error text only in
// SDL_Quit, and nothing calls either at exit. The patterns name those
// libraries alone, so leaks through our own code still show.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libSDL2-2.0.so\n";
}
