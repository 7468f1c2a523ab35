# Sourced by the long headless runs (chaos.sh, soak.sh) once they have set
# $root, $tree and $name: finds the program of that build tree, makes a scratch
# save folder that goes away on exit, and sets the sanitizers' options.
program="$root/$tree/src/app/suntan"
if [ ! -x "$program" ]; then
  echo "$name: $program is missing; build the $tree tree first (see ./check)" >&2
  exit 2
fi

save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0:use_tls=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
