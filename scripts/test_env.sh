# The environment every test runs in: sourced by scripts/test.sh and scripts/test-cost.py's
# callers, with $root the repository's root.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
# Allocation stacks come from the fast unwinder (the sanitizers' default), which stops at the
# first system library built without frame pointers; scripts/lsan.supp names libraries for that
# reason. A reported leak made inside such a library then shows no frame of ours: to see where
# it was made, run the test again with fast_unwind_on_malloc=0 added to LSAN_OPTIONS (three to
# four times slower, and only with the GALLIUM_DRIVER below).
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# GLib's slice allocator would hide a forgotten GObject inside its own blocks.
export G_SLICE=always-malloc
# Mesa's llvmpipe registers the unwind tables of the code it compiles while it holds the
# unwinder's lock and then allocates; with full unwinding on every allocation (above, when
# hunting a leak) a sanitizer build waits on that lock for ever. softpipe draws the same frames
# without a JIT.
export GALLIUM_DRIVER=softpipe
