#!/usr/bin/env bash
# Runs every content script but Blender's on a scratch copy of the tree and
# fails when any file they write differs from the committed one, or when they
# write a file that is not committed. Blender's bodies run too with
# SUNTAN_WITH_BLENDER=1 where Blender is installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/tests/data"
cp -r "$root/tools" "$root/content" "$scratch/"
cp -r "$root/tests/data/gltf" "$scratch/tests/data/"
find "$scratch/tools" -name __pycache__ -prune -exec rm -rf {} +
blender=--no-blender
[ "${SUNTAN_WITH_BLENDER:-0}" = 1 ] && blender=
"$scratch/tools/make_content.sh" --no-bake $blender

status=0
for dir in content tests/data/gltf; do
  if ! diff -rq "$root/$dir" "$scratch/$dir"; then status=1; fi
done
if [ "$status" = 0 ]; then
  echo "content scripts: every file they write is the committed one"
else
  echo "content scripts: the files above differ from what the scripts write; run" \
    "tools/make_content.sh and commit what it changes" >&2
fi
exit "$status"
