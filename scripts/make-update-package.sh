#!/usr/bin/env bash
# Builds and signs an update package and its Update.ini for the server's update
# folder (DATA/update/, served at http://SERVER:1880/update/):
#   scripts/make-update-package.sh --key PRIVATE.pem --out DIR [--build BUILD] [--package ZIP]
# From a build (default: build/) it packs the desk and the SMS gateway library of
# BUILD/bin into DIR/Quorvel-VERSION.zip, VERSION being the build's four-number
# project version; --package signs a zip made otherwise, whose version --version
# gives. Update.ini names the package relative to itself, with its SHA-256 and
# the Ed25519 signature of "Quorvel VERSION SHA256" that desks check.
set -euo pipefail
product=Quorvel
build=build
key= out= package= version=
while [ $# -gt 0 ]; do
  case "$1" in
    --key) key=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --package) package=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
if [ -z "$key" ] || [ -z "$out" ]; then
  echo "usage: $0 --key PRIVATE.pem --out DIR [--build BUILD] [--package ZIP --version VERSION]" >&2
  exit 2
fi
[ -r "$key" ] || { echo "cannot read the key $key" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd -P)

if [ -z "$version" ]; then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  [ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt; build first or give --version" >&2; exit 1; }
fi
if ! [[ $version =~ ^[0-9]{1,5}(\.[0-9]{1,5}){3}$ ]]; then
  echo "the version must be four numbers, such as 1.2.0.0: $version" >&2
  exit 1
fi
name="$product-$version.zip"

if [ -z "$package" ]; then
  files=(QuorvelDesk)
  [ -f "$build/bin/libwinsms.so" ] && files+=(libwinsms.so)
  [ -x "$build/bin/QuorvelDesk" ] || { echo "no desk in $build/bin; build it first" >&2; exit 1; }
fi

# Desks may be reading the folder: each file is written aside and then moved in,
# the package first, so an Update.ini never names a package that is not whole.
staged=$(mktemp -d "$out/.staging-XXXXXX")
trap 'rm -rf "$staged"' EXIT
if [ -z "$package" ]; then
  # -X: no extra attributes; zip keeps each file's Unix mode, so the desk stays executable.
  (cd "$build/bin" && zip -q -X "$staged/$name" "${files[@]}")
else
  [ -f "$package" ] || { echo "no package $package" >&2; exit 1; }
  cp "$package" "$staged/$name"
fi

sha256=$(sha256sum "$staged/$name" | cut -d' ' -f1)
printf '%s %s %s\n' "$product" "$version" "$sha256" >"$staged/statement"
signature=$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$staged/statement" | base64 -w 0)
printf '[%s]\r\nVersion=%s\r\nDownload=%s\r\nSHA256=%s\r\nSignature=%s\r\n' \
  "$product" "$version" "$name" "$sha256" "$signature" >"$staged/Update.ini"
mv -f "$staged/$name" "$out/$name"
mv -f "$staged/Update.ini" "$out/Update.ini"
echo "$out/$name"
echo "$out/Update.ini"
