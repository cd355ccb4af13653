// fontconfig keeps its configuration for the life of the process and frees it
// only on FcFini, which nothing calls at exit; the leak checker would report
// those one-time allocations as leaks of every test that lays out text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
