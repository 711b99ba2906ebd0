// Leaks inside system libraries that LeakSanitizer should not report, built
// into every test program and every tool (the sanitizer looks the hook up in
// the program; without a sanitizer nothing calls it).
// fontconfig 2.14 loses a few bytes while parsing its configuration files;
// Qt WebEngine 6.4 (Chromium) keeps a few objects to the end of the process;
// libdbus keeps the buffer of a session-bus look-up that found no bus (a Qt
// program on an X display without a desktop session); libXext keeps its
// record of a display that Qt's GL set-up opens (an offscreen Qt program
// that shares GL contexts, run where DISPLAY is set), whose stack is cut
// short at libXext, so the module that opened it is never seen.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libQt6WebEngineCore.so\n"
         "leak:libdbus-1.so\n"
         "leak:XextAddDisplay\n";
}
