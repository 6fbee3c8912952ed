#!/usr/bin/env bash
# Configures and builds Vantuna into build/ (the program is build/vantuna).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
