#!/usr/bin/env bash
# Makes everything in content/ (and the glTF loader's test files) from the
# scripts in tools/, in the order each needs the last: the bodies (Blender,
# when it is installed), their reactions, the stencils, the props, the
# pictures, the HUD, the sounds, the font, the levels, the pictures
# recompressed; then the program's
# bakes of what depends on them and a check of the whole. Every step gives the
# same files on every run.
#
#   tools/make_content.sh [--program PATH] [--no-blender] [--no-bake]
#
# --program   the suntan build to bake with (default build/src/app/suntan; the
#             font baker is looked for beside it, in build/tools/)
# --no-blender  leave the bodies as they are even where Blender is installed
# --no-bake   only the scripts: no font, stencil or reference bake, no check
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/src/app/suntan"
blender=1
bake=1
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program="$2"; shift 2 ;;
    --no-blender) blender=0; shift ;;
    --no-bake) bake=0; shift ;;
    *) echo "make_content: unknown option '$1'" >&2; exit 2 ;;
  esac
done

step() {
  echo "make_content: $*"
  "$@" >/dev/null
}

py=/usr/bin/python3
if [ "$blender" = 1 ] && command -v blender >/dev/null; then
  step blender -b --factory-startup --python "$root/tools/make_characters.py"
else
  echo "make_content: bodies left as they are (no Blender, or --no-blender)"
fi
# The page's first part carries a lower-detail copy of the first level's body,
# which stands in for the full one until that comes (AssetStore::ExpectLate).
pack_glb="${SUNTAN_PACK_GLB:-$root/build/tools/pack_glb}"
echo "make_content: the female body's lower-detail copy"
"$pack_glb" --draw-list-alone <"$root/content/meshes/body_female.glb" \
  >"$root/content/meshes/body_female.first.glb"
step "$py" "$root/tools/make_reactions.py"
step "$py" "$root/tools/make_stencils.py"
step "$py" "$root/tools/make_props.py"
step "$py" "$root/tools/make_pictures.py"
step "$py" "$root/tools/make_placeholder_assets.py"
step "$root/tools/make_hud.sh"
step "$py" "$root/tools/make_sounds.py"
step "$py" "$root/tools/make_levels.py"
step "$py" "$root/tools/make_gltf_test_files.py"

# The scripts write plain deflate; optipng finds the same pixels in far fewer
# bytes, and PNGs are what the browser's brotli cannot shrink. It leaves a file
# it cannot improve as it is, so a second run changes nothing.
shrink_pngs() {
  echo "make_content: optipng on the pictures"
  find "$@" -name '*.png' -print0 | sort -z | xargs -0 optipng -quiet -o2
}
shrink_pngs "$root/content"

[ "$bake" = 1 ] || exit 0
if [ ! -x "$program" ]; then
  echo "make_content: $program is missing; build first, or pass --no-bake" >&2
  exit 2
fi
font_baker="$(dirname "$program")/../../tools/bake_font"
step "$font_baker" "$root/tools/fonts/DejaVuSans-Bold.ttf" 80 "$root/content" fonts/DejaVuSans-Bold
step "$program" --content "$root/content" --bake-stencils
step "$root/tools/with-display.sh" "$program" --content "$root/content" --bake-references
shrink_pngs "$root/content/fonts" "$root/content/textures/refs"
"$program" --content "$root/content" --validate
