#!/usr/bin/env bash
# Installs what is missing, builds TEVRA and starts it. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEVRA_BUILD_TESTS=OFF -DTEVRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
exec "$root/build/app/tevra" "$@"
