// The sanitizers' settings, compiled into every program of the sanitized build
// (and so into each gaugebench a test starts), rather than left to whatever
// ASAN_OPTIONS a shell happens to export.
//
// A finding exits with 86, a status no program here gives otherwise: a test
// that expects gaugebench to answer 1 ("a gauge misbehaved") or 2 ("a file the
// host cannot use") must not pass because a sanitizer stopped it with its own
// default of 1.

extern "C" const char* __asan_default_options() {
    return "exitcode=86:detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
           ":detect_stack_use_after_return=1";
}

extern "C" const char* __ubsan_default_options() { return "exitcode=86:halt_on_error=1:print_stacktrace=1"; }
