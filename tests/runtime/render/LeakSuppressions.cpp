// fontconfig loses a few bytes of its own while it parses its configuration
// (inside FcInit); leak checks of this binary skip allocations made there.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
