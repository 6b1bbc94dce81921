#!/usr/bin/env bash
# Regenerates the desk's three outcome sounds as short Mandarin recordings.
# Needs espeak-ng (voice "cmn") and sox; the result is 16 kHz mono 16-bit WAV,
# small enough to keep beside the program.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

say() {
  local file="$1" text="$2"
  espeak-ng -v cmn -s 150 -w "$work/$file" "$text"
  # Trim the leading and trailing silence espeak-ng leaves around the words.
  sox "$work/$file" -r 16000 -c 1 -b 16 "$here/$file" \
    silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse
}

say qdcg.wav "签到成功"
say yjqd.wav "您已经签到过了"
say qdsb.wav "签到失败，请重新刷卡"
