#!/usr/bin/env bash
# Makes the import benchmark's fixture: DIR/Folder NNN/Artist NNN - Title NNNNN.mp3, 100 folders
# of 100 real MP3 files (copies of the small files in tests/data, each with an ID3v1 tag of its
# own); with --id3v2 half of them also start with an ID3v2 tag of about 2 KB, a twentieth with
# one holding a 20 KB picture. Then: XDG_DATA_HOME=/tmp/bench build/vantuna-bench import DIR "CD 1"
set -euo pipefail
cd "$(dirname "$0")/.."
id3v2=()
args=()
for a in "$@"; do
    if [ "$a" = --id3v2 ]; then id3v2=(--id3v2); else args+=("$a"); fi
done
if [ ${#args[@]} -lt 1 ]; then
    echo "usage: $0 DIR [FOLDERS [FILES]] [--id3v2]" >&2
    exit 2
fi
exec build/vantuna-bench makeimporttree "${args[0]}" "${args[1]:-100}" "${args[2]:-100}" tests/data \
    "${id3v2[@]}"
