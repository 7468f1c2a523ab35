#!/usr/bin/env bash
# Builds the browser page with Debian's Emscripten in build-web/, then writes
# the site alone into dist/web: index.html, the game's JavaScript, wasm and
# packed content under content-hashed names (the title picture inside the
# page), the icons, the manifest and a service worker, each beside a brotli
# (.br) and a gzip (.gz) copy. Prints what a first visit moves against the budget of 1.0 MB (the
# brotli copies, as a browser that accepts them receives the site) and exits 1
# when it is over. SUNTAN_SITE names another folder for the site;
# SUNTAN_COLLECTOR_URL the collector the page sends its events to (none:
# the page sends nothing unless its address names one, ?collector=URL).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

tools/install-web-deps.sh
# Emscripten's optimiser loads Debian's acorn from here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build-web -j "$jobs" --target suntan_web
# What the wasm's code is made of, by part of the program: the same link
# again with function names kept, into build-web/sizes/ (SUNTAN_WASM_SIZES=0
# leaves it out).
if [ "${SUNTAN_WASM_SIZES:-1}" != 0 ]; then
  mkdir -p build-web/sizes
  link=$(ninja -C build-web -t commands suntan_web | tail -n 1 | sed 's/^: && //; s/ && :$//')
  (cd build-web && eval "${link/ -o suntan.js / -o sizes/suntan.js --profiling-funcs }") \
    >build-web/sizes/link.log 2>&1 || { cat build-web/sizes/link.log >&2; exit 1; }
  python3 tools/wasm_sizes.py build-web/sizes/suntan.wasm
fi

# The second character's meshes and pictures, which the page fetches after the
# game's first frame (the link packed the rest; see src/app/CMakeLists.txt).
# shellcheck disable=SC2046 # one --preload-file a line, paths without spaces
if ! python3 /usr/share/emscripten/tools/file_packager.py build-web/suntan-late.data \
  --preload $(sed 's/^--preload-file //' build-web/content-split/late.files) \
  --js-output=build-web/suntan-late.js --no-node >build-web/file_packager.log 2>&1; then
  cat build-web/file_packager.log >&2
  exit 1
fi

# The site: every file the page loads, and nothing else.
make_site() {
  local site=$1
  rm -rf "$site"
  mkdir -p "$site"
  local -A names=()
  local file hash name
  for file in suntan.js suntan.wasm suntan.data suntan-late.js suntan-late.data; do
    hash=$(sha256sum "build-web/$file" | cut -c1-12)
    name="${file%.*}.$hash.${file##*.}"
    cp "build-web/$file" "$site/$name"
    names[$file]=$name
  done
  cp web/icon.svg web/manifest.webmanifest build-web/icon-192.png build-web/icon-512.png "$site/"
  names[sw.js]=sw.js

  # The page names the hashed files; the service worker caches all of them
  # under a version made of their hashes and the unhashed files' text.
  local json="{" list='["./"' key
  for key in "${!names[@]}"; do
    json+="\"$key\": \"${names[$key]}\", "
    [ "$key" = sw.js ] || list+=", \"${names[$key]}\""
  done
  json="${json%, }}"
  # The PNG icons are for adding the page to a home screen, which needs the
  # network anyway; the page itself shows the SVG one.
  list+=', "icon.svg", "manifest.webmanifest"]'
  local version
  # A changed page, worker, manifest or icon is a new version too.
  version=$( (printf '%s\n' "${names[@]}" "${SUNTAN_COLLECTOR_URL:-}" | sort; cat web/index.html web/sw.js web/manifest.webmanifest \
    web/icon.svg web/title.svg) | sha256sum | cut -c1-12)
  python3 - "$site" "$json" "$list" "$version" "${SUNTAN_COLLECTOR_URL:-}" <<'PY'
import html, json, sys, urllib.parse
site, names, files, version, collector = sys.argv[1], json.loads(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
page = open("web/index.html").read()
page = page.replace('<meta name="suntan-collector" content="">',
                    '<meta name="suntan-collector" content="%s">' % html.escape(collector, quote=True))
page = page.replace('<script id="site-files" type="application/json">{}</script>',
                    '<script id="site-files" type="application/json">%s</script>' % json.dumps(names, sort_keys=True))
# The title picture goes into the page itself, so that it is painted with the
# page's first frame: as text with only what a URL in a quoted attribute
# cannot hold escaped, which brotli packs far smaller than base64.
title = urllib.parse.quote(open("web/title.svg", encoding="utf-8").read(), safe=" /=:;,'()-._~!*")
page = page.replace('src="title.svg"', 'src="data:image/svg+xml,%s"' % title)
open(site + "/index.html", "w").write(page)
worker = open("web/sw.js").read().replace("SUNTAN_VERSION", version).replace("SUNTAN_FILES", files)
open(site + "/sw.js", "w").write(worker)
PY
  for file in "$site"/*; do
    case "$file" in *.png) continue ;; esac
    gzip -9 -n -k "$file"
    brotli -q 11 -k "$file"
  done
}

# What a first visit moves: each file the page and its service worker load, as
# a browser that accepts brotli gets it; the late content comes after the
# first frame, and counts too.
report_size() {
  # 1.0 MB: the 24 authored levels, the made levels' 28 designs of their own
  # and the share picture's code, with the meshes packed as cached lists.
  local site=$1 budget=1000000 total=0 late=0 report="" file size
  for file in "$site"/*; do
    case "$file" in *.gz | *.br | *.png) continue ;; esac
    size=$(stat -c %s "$file")
    [ -e "$file.br" ] && size=$(stat -c %s "$file.br")
    total=$((total + size))
    case "$file" in
      */suntan-late.*) late=$((late + size)) ;;
      *.wasm) report+="wasm $((size / 1000)) KB, " ;;
      *.js) [[ "$file" == */sw.js ]] || report+="js $((size / 1000)) KB, " ;;
      *.data) report+="content $((size / 1000)) KB, " ;;
    esac
  done
  report+="before the first frame $(((total - late) / 1000)) KB, the late content after it $((late / 1000)) KB, "
  echo "web site in $site: a first visit moves ${report}total $((total / 1000)) KB (brotli)" \
    "of the $((budget / 1000)) KB budget; $(du -sh --apparent-size "$site" | cut -f1) on disk with both compressed copies"
  if [ "$total" -gt "$budget" ]; then
    echo "web site: over the budget by $(((total - budget) / 1000)) KB" >&2
    return 1
  fi
}

site=${SUNTAN_SITE:-dist/web}
make_site "$site"
report_size "$site"
