#!/usr/bin/env bash
# Makes the publisher's Ed25519 key pair for signing update packages:
#   scripts/make-update-key.sh PRIVATE.pem PUBLIC.pem
# The private key is written readable by its owner only and never inside this
# repository; desks are built with the public one:
#   cmake -DQUORVEL_UPDATE_PUBLIC_KEY=PUBLIC.pem ...   (or QUORVEL_UPDATE_PUBLIC_KEY=... scripts/build.sh)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 PRIVATE.pem PUBLIC.pem" >&2
  exit 2
fi
private=$1
public=$2
repo=$(cd "$(dirname "$0")/.." && pwd -P)
private_dir=$(mkdir -p "$(dirname "$private")" && cd "$(dirname "$private")" && pwd -P)
case "$private_dir/" in
  "$repo"/*)
    echo "the private key must live outside the repository ($repo)" >&2
    exit 1
    ;;
esac
if [ -e "$private" ]; then
  echo "$private exists; a new key would orphan every desk built with the old one" >&2
  exit 1
fi
(umask 077 && openssl genpkey -algorithm ed25519 -out "$private")
openssl pkey -in "$private" -pubout -out "$public"
echo "private key: $private (keep it safe, off the build machines)"
echo "public key:  $public"
