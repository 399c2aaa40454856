#!/usr/bin/env bash
# Installs the Debian packages that are missing: those of
# scripts/debian-packages-run.txt (building and running the library and the
# probe) and of scripts/debian-packages.txt (tests, sanitizers, packaging,
# benchmarks). With --run-only, only the first list. With --update, always
# refreshes the package lists first (as CI does).
set -euo pipefail
cd "$(dirname "$0")/.."

lists=(scripts/debian-packages-run.txt scripts/debian-packages.txt)
update=""
for arg in "$@"; do
  case "$arg" in
    --run-only) lists=(scripts/debian-packages-run.txt) ;;
    --update) update=1 ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

mapfile -t packages < <(cat "${lists[@]}" | grep -v '^\s*#' | grep -v '^\s*$')
# A name that an installed package provides counts as installed (npm comes with
# some builds of nodejs, which then conflict with Debian's npm).
provided=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null |
  awk '/^ii/ { $1 = ""; print }' | tr ',' '\n' | awk '{ print $1 }' | tr '\n' ' ') "
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' && continue
  case "$provided" in *" $package "*) continue ;; esac
  missing+=("$package")
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

if [ -n "$update" ] || [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
