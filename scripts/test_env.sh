# The environment every test runs in: sourced by scripts/test.sh and scripts/test-cost.py's
# callers, with $root the repository's root.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
# Full unwinding, so that leak stacks reach the library functions the suppressions name.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# GLib's slice allocator would hide a forgotten GObject inside its own blocks.
export G_SLICE=always-malloc
# Mesa's llvmpipe registers the unwind tables of the code it compiles while it holds the
# unwinder's lock and then allocates; with full unwinding on every allocation (above) a
# sanitizer build waits on that lock for ever. softpipe draws the same frames without a JIT.
export GALLIUM_DRIVER=softpipe
