// SDL keeps per-thread error text for the life of the process (freed only by
// SDL_Quit, which the audio backend leaves to whoever owns SDL video). The
// pattern names SDL's core library only, so leaks through the mixer library
// still show.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }
