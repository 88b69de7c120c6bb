#!/usr/bin/env bash
# Speaks a German text into an audio file at build time: espeak-ng renders the speech, FFmpeg
# turns it into mono at the given rate, pads it with silence to a fixed length when one is
# given, and encodes it by the file's extension (.caf: 16-bit PCM, .mp3: MP3, .wav: PCM).
# Usage: scripts/spoken-audio.sh OUTPUT VOICE RATE SECONDS TEXT   (SECONDS 0: no padding)
set -euo pipefail

output=$1 voice=$2 rate=$3 seconds=$4 text=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The text goes in on standard input, so that nothing in it is read as an option.
printf '%s' "$text" | espeak-ng --stdin -v "$voice" -w "$work/speech.wav"

filter="aformat=channel_layouts=mono,aresample=$rate"
if [ "$seconds" != 0 ]; then
  spoken=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/speech.wav")
  if ! awk -v s="$spoken" -v l="$seconds" 'BEGIN { exit !(s <= l) }'; then
    echo "spoken-audio: \"$output\" needs ${spoken} s of speech, longer than ${seconds} s" >&2
    exit 1
  fi
  filter="$filter,apad=whole_len=$((seconds * rate))"
fi

case "$output" in
  *.caf) codec=(-c:a pcm_s16le -f caf) ;;
  *.mp3) codec=(-c:a libmp3lame -q:a 4 -f mp3) ;;
  *.wav) codec=(-c:a pcm_s16le -f wav) ;;
  *) echo "spoken-audio: unknown format of \"$output\"" >&2; exit 1 ;;
esac

mkdir -p "$(dirname "$output")"
ffmpeg -nostdin -v error -y -i "$work/speech.wav" -af "$filter" -ac 1 -ar "$rate" -map_metadata -1 -fflags +bitexact \
  "${codec[@]}" "$work/out"
mv "$work/out" "$output"
