#!/usr/bin/env bash
# Runs a test with a home, settings store, data, cache and runtime folder of its own, wiped
# first, so parallel tests never share or inherit state.
# Usage: run-isolated.sh DIR COMMAND [ARGS...]
set -eu
dir=$1; shift
rm -rf "$dir"
mkdir -p "$dir"/{home,config,data,cache,runtime}
chmod 700 "$dir/runtime"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
export XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "$@"
