#!/usr/bin/env bash
# Writes the game's sounds into a content root: the effects as zidi-sound
# makes them, and the background music encoded to MP3 from its WAV.
#
#   tools/sound/make_sounds.sh build/tools/sound/zidi-sound content
set -euo pipefail

tool=$1
content=$2

if ! command -v lame >/dev/null 2>&1; then
    echo "make_sounds: the MP3 encoder 'lame' is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" --out "$content" --music-wav "$work/BGM.wav"
mkdir -p "$content/Assets/GameMain/Music"
# Mono at 64 kbit/s keeps the loop small; no ReplayGain scan, so the file
# holds nothing that depends on the machine.
lame --quiet -m m -b 64 --noreplaygain "$work/BGM.wav" "$work/BGM.mp3"
mv "$work/BGM.mp3" "$content/Assets/GameMain/Music/BGM.mp3"
echo "wrote $content/Assets/GameMain/Music/BGM.mp3"
