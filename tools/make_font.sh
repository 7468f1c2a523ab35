#!/usr/bin/env bash
# Writes content/fonts/DejaVuSans-Bold.ttf: Debian's DejaVu Sans Bold
# (fonts-dejavu-core) cut down to the Latin letters, digits and signs the game
# can show, a twentieth of the whole font's download. Needs pyftsubset
# (Debian's fonttools). The same run gives the same file.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
pyftsubset "$source_font" \
  --unicodes="U+0020-007E,U+00A0-00FF,U+2013-2026,U+2190-2193,U+2605,U+2713,U+00D7" \
  --layout-features='*' \
  --output-file="$here/../content/fonts/DejaVuSans-Bold.ttf" 2> >(grep -v "FFTM NOT subset" >&2)
