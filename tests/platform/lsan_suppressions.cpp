// Leak-checker suppressions built into the unit-test binary (read by LeakSanitizer at exit when it is on).
// Mesa's software renderer keeps allocations per context and per process that it never frees, with or
// without OSMesaDestroyContext; they are not ours to fix and would fail every sanitizer run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa.so\n"
           "leak:libLLVM\n";
}
