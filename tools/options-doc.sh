#!/bin/sh
# Writes the option and exit status tables of docs/options.md afresh from the
# program's option table, between the page's marker lines.
#   tools/options-doc.sh [path/to/suntan]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/src/app/suntan}
page=$root/docs/options.md
tables=$(mktemp)
trap 'rm -f "$tables" "$tables.page"' EXIT
"$program" --help-markdown >"$tables"
awk -v tables="$tables" '
  /^<!-- options: end -->$/ { skipping = 0 }
  !skipping { print }
  /^<!-- options: begin -->$/ {
    print ""
    while ((getline line < tables) > 0) print line
    skipping = 1
  }
' "$page" >"$tables.page"
grep -q '^<!-- options: end -->$' "$tables.page" || { echo "$page: no end marker" >&2; exit 1; }
mv "$tables.page" "$page"
