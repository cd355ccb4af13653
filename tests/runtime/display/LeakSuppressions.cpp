// Text fields resolve fonts through fontconfig, which keeps its configuration
// for the life of the process (freed only by FcFini, never called at exit);
// the leak checker must not count those one-time allocations against a test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
