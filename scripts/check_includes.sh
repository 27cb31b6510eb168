#!/usr/bin/env bash
# Fails when the includes between the subsystem folders of src/ form a cycle; prints the folder
# graph (one "from -> to" line per pair) so a new dependency is easy to see.
set -euo pipefail
cd "$(dirname "$0")/.."

edges=$(grep -rHo '^#include "[a-z_]*/' src --include='*.cpp' --include='*.hpp' |
  sed -E 's#^src/([a-z_]+)/[^:]*:\#include "([a-z_]+)/#\1 \2#' |
  awk '$1 != $2' | sort -u)

echo "$edges" | sed 's/ / -> /'
# tsort reports a loop on stderr and exits non-zero when the graph has a cycle.
if ! echo "$edges" | tsort >/dev/null 2>/tmp/check_includes.$$; then
  cat /tmp/check_includes.$$ >&2
  rm -f /tmp/check_includes.$$
  echo "include cycle between folders of src/" >&2
  exit 1
fi
rm -f /tmp/check_includes.$$
echo "no include cycle between folders of src/"
