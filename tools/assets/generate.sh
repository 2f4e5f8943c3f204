#!/usr/bin/env bash
# Rebuilds every file of resources/ (pictures, sounds, music, font, particle
# files, licences and manifest.txt) from Debian packages.  Same packages, same
# bytes: run it after changing anything in tools/assets/ and commit the result.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

packages=(python3 python3-pil python3-numpy fonts-noto-color-emoji fonts-quicksand sox lame optipng)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  sudo=""
  [[ "$(id -u)" == 0 ]] || sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's own interpreter, which is the one python3-pil and python3-numpy install into.
exec /usr/bin/python3 "$here/generate.py" "$root/resources"
