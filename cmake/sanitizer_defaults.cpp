// Default options of the sanitizers in the sanitized build; the variables
// ASAN_OPTIONS and UBSAN_OPTIONS still override them. Exit status 66 marks
// a finding, distinct from the program's own 0 and 1.
extern "C" {

const char* __asan_default_options() {
    return "exitcode=66:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1:strict_string_checks=1";
}

const char* __ubsan_default_options() {
    return "exitcode=66:halt_on_error=1:print_stacktrace=1";
}

}  // extern "C"
