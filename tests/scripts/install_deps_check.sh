#!/usr/bin/env bash
# scripts/install-deps on a set-up machine: every package it names is known
# to dpkg as installed, so it ends at once with 0 and never reaches apt-get
# (stand-ins for apt-get, apt and sudo record any call and fail).
set -euo pipefail
root=$1
if ! command -v dpkg-query >/dev/null; then
  echo "no dpkg-query: not a Debian machine, check skipped"
  exit 0
fi
stub=$(mktemp -d)
trap 'rm -rf "$stub"' EXIT
for tool in apt-get apt sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$tool" "$stub" >"$stub/$tool"
  chmod +x "$stub/$tool"
done
if ! PATH="$stub:$PATH" "$root/scripts/install-deps" </dev/null; then
  echo "install-deps failed on a set-up machine"
  exit 1
fi
if [ -e "$stub/called" ]; then
  echo "install-deps asked apt although everything is installed:"
  cat "$stub/called"
  exit 1
fi
echo "install-deps: nothing to do, as expected"
