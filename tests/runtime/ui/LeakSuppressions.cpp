// fontconfig keeps its configuration for the life of the process (freed only
// by FcFini, which nothing calls at exit); text layout in these tests would
// otherwise show those one-time allocations as leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
