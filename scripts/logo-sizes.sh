#!/usr/bin/env bash
# Makes the logo files the window ships from the artwork qml/images/zentaloop-logo.png: one per
# size a document draws it at (the N of every "zentaloop-logo-N.png" named under qml/), and one
# at twice that size ("zentaloop-logo-N@2x.png", which Qt picks on a high-density screen).
# Decoding a file of the drawn size costs a fraction of a millisecond; decoding the artwork
# costs tens of milliseconds each time, at start-up. Run it after a change of the artwork or of
# the sizes, and commit what it writes. Needs ImageMagick (scripts/packages/test.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  cat <<'EOF'
Usage: scripts/logo-sizes.sh
Writes qml/images/zentaloop-logo-N.png and zentaloop-logo-N@2x.png, for every size N the QML
documents draw the logo at, from the artwork qml/images/zentaloop-logo.png (needs ImageMagick).
EOF
}
case "${1-}" in
  '') ;;
  -h | --help) usage; exit 0 ;;
  *) echo "logo-sizes: unknown option: $1" >&2; usage >&2; exit 2 ;;
esac
images=$root/qml/images
for size in $(grep -rhoE 'zentaloop-logo-[0-9]+\.png' "$root/qml" | grep -oE '[0-9]+' | sort -nu); do
  for scale in 1 2; do
    suffix=; [ "$scale" = 2 ] && suffix=@2x
    # Resized in linear light, so the thin white strokes keep their weight.
    convert "$images/zentaloop-logo.png" -colorspace RGB -filter Lanczos \
      -resize "$((size * scale))x$((size * scale))" -colorspace sRGB -strip \
      "PNG32:$images/zentaloop-logo-$size$suffix.png"
    echo "qml/images/zentaloop-logo-$size$suffix.png"
  done
done
