#!/usr/bin/env bash
# After `cmake --install` into a scratch prefix: the installed quillon-cli
# names its version, both manual pages format without a warning and name
# every command and option the program lists, and the bash completion loads,
# completes and knows every command and option too.
# usage: cli_install_check.sh BUILD_DIR PREFIX VERSION
set -euo pipefail
build=$1 prefix=$2 version=$3
rm -rf "$prefix"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

cli=$prefix/bin/quillon-cli
out=$("$cli" --version) || fail "quillon-cli --version exited with $?"
[ "$out" = "quillon-cli $version" ] || fail "quillon-cli --version printed \"$out\""

# The command words of the program's own list ("  ls FILE ...").
commands=$("$cli" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' | sort -u)
[ -n "$commands" ] || fail "quillon-cli --help lists no commands"

man1=$prefix/share/man/man1
for page in quillon quillon-cli; do
  file=$man1/$page.1.gz
  if [ ! -f "$file" ]; then
    fail "not installed: share/man/man1/$page.1.gz"
    continue
  fi
  warnings=$(zcat "$file" | groff -ww -z -man 2>&1) || fail "$page.1: groff failed"
  [ -z "$warnings" ] || fail "$page.1: groff warns: $warnings"
  if command -v lexgrog >/dev/null; then
    lexgrog "$file" >/dev/null || fail "$page.1: lexgrog finds no NAME section"
  fi
  text=$(MANWIDTH=80 man -l "$file" 2>&1) || fail "man -l $page.1 failed: $text"
  grep -q "quillon-cli $version\|Quillon $version" <<<"$text" || fail "$page.1 names no version $version"
  grep -q '@' <<<"$text" && fail "$page.1 keeps an unfilled @...@ placeholder"
done
cli_page=$(MANWIDTH=200 man -l "$man1/quillon-cli.1.gz" 2>/dev/null | sed 's/^ *//')
for c in $commands; do
  grep -q "^$c " <<<"$cli_page" || fail "quillon-cli.1 does not describe the command $c"
done
options=$("$cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
for o in $options; do
  grep -q -- "$o\b" <<<"$cli_page" || fail "quillon-cli.1 does not name the option $o"
done

completion=$prefix/share/bash-completion/completions/quillon-cli
if [ ! -f "$completion" ]; then
  fail "not installed: share/bash-completion/completions/quillon-cli"
else
  registered=$(bash -c 'source "$1"; complete -p quillon-cli' _ "$completion") ||
    fail "the completion does not register for quillon-cli"
  grep -q -- '-F _quillon_cli' <<<"$registered" || fail "complete -p quillon-cli: $registered"
  complete_words() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quillon_cli
             printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
  }
  offered=$(complete_words quillon-cli "")
  for c in $commands; do
    grep -qx -- "$c" <<<"$offered" || fail "the completion does not offer the command $c"
  done
  grep -qx -- --version <<<"$offered" || fail "the completion does not offer --version"
  for o in $options; do
    grep -q -- "$o\b" "$completion" || fail "the completion does not know the option $o"
  done
  [ "$(complete_words quillon-cli save x --form z)" = zip ] || fail "save --form z is not completed to zip"
  files=$(cd "$prefix" && complete_words quillon-cli ls share/man/man1/quillon-c)
  [ "$files" = share/man/man1/quillon-cli.1.gz ] || fail "ls FILE is not completed to a file: $files"
fi
[ $status -eq 0 ] && echo "installed --version, manual pages and completion: all good"
exit $status
