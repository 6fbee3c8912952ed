#!/usr/bin/env bash
# Makes the import benchmark's fixture: DIR/Folder NNN/Artist NNN - Title NNNNN.mp3, 100 folders
# of 100 real MP3 files (copies of the small files in tests/data, each with an ID3v1 tag of its
# own). Then: XDG_DATA_HOME=/tmp/bench build/vantuna-bench import DIR "CD 1"
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
    echo "usage: $0 DIR [FOLDERS [FILES]]" >&2
    exit 2
fi
exec build/vantuna-bench makeimporttree "$1" "${2:-100}" "${3:-100}" tests/data
