#!/usr/bin/env bash
# Installs what this machine is missing to build, run and test the program: the Debian
# packages listed in scripts/packages/*.txt and the service double's npm packages.
# Idempotent: a machine that has everything is left untouched.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  cat <<'EOF'
Usage: scripts/setup.sh
Installs the Debian packages of scripts/packages/*.txt that are missing (apt-get, as root) and
the npm packages of every folder under tests/ with a package-lock.json whose lock changed
(npm ci, from the npm registry). Needs Node.js with npm already there.
EOF
}
case "${1-}" in
  '') ;;
  -h | --help) usage; exit 0 ;;
  *) echo "setup: unknown option: $1" >&2; usage >&2; exit 2 ;;
esac

# The service double needs the Node.js its package.json asks for. Debian 12's own is older (18),
# so it is not installed from here: without it nothing else is worth installing.
node_wanted=$(sed -n 's/.*"node": *">= *\([0-9][0-9]*\).*/\1/p' "$root/tests/service/package.json")
node_found=$(node --version 2>/dev/null || true)
node_major=$(echo "$node_found" | sed -n 's/^v\([0-9][0-9]*\).*/\1/p')
if [ -z "$node_major" ] || [ "$node_major" -lt "$node_wanted" ] || ! command -v npm >/dev/null 2>&1; then
  echo "setup: the service double needs Node.js $node_wanted or later with npm (tests/service/package.json); found: ${node_found:-no node}${node_found:+, npm $(command -v npm >/dev/null 2>&1 && echo present || echo missing)}" >&2
  echo "setup: install Node.js $node_wanted or later (Debian 12's nodejs package is 18: take it from nodejs.org or from NodeSource's packages for Debian), then run this again" >&2
  exit 1
fi

# apt-get, waiting while another package manager holds one of the locks it takes (the package
# lists', dpkg's), as a fresh machine's first upgrades do, rather than failing at once: it is
# tried again until the lock is free. Its other errors end the set-up.
apt_wait_seconds=900
apt_get() {
  local errors status deadline=$((SECONDS + apt_wait_seconds)) said=0
  errors=$(mktemp)
  while true; do
    status=0
    apt-get "$@" 2>"$errors" || status=$?
    if [ "$status" = 0 ] || ! grep -q 'Could not get lock' "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$status"
    fi
    if [ "$said" = 0 ]; then
      echo "setup: waiting for another package manager… ($(sed -n 's/^E: //p' "$errors" | head -1))"
      said=1
    fi
    sleep 2
  done
}

mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root"/scripts/packages/*.txt | tr -d ' \t' | sort -u)

# One query for all of them: a process per package takes seconds on a busy machine, and the run
# command passes here before every start.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null \
  | awk '$2 == "installed" { print $1 }' || true)
missing=()
for pkg in "${wanted[@]}"; do
  [[ " ${installed[*]} " == *" $pkg "* ]] || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${#missing[@]} Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages of every folder that pins them; reinstalled only when the lock file changed.
while IFS= read -r lock; do
  dir=$(dirname "$lock")
  stamp="$dir/node_modules/.zentaloop-lock.sha256"
  sum=$(sha256sum "$lock" | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$sum" ]; then
    echo "setup: npm ci in ${dir#"$root"/}"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    echo "$sum" > "$stamp"
  fi
done < <(find "$root/tests" -name package-lock.json -not -path '*/node_modules/*')
