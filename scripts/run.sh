#!/usr/bin/env bash
# Sets up, builds and starts Vantuna (needs a display).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
exec ./build/vantuna "$@"
