#!/usr/bin/env bash
# The layout table of README.md and the tree agree both ways: every folder
# the table lists exists and every folder of the tree is listed (sub-folders
# of src/ui/ and src/cli/ named in their rows); every script of scripts/ and
# every program of bench/ is mentioned, and every script mentioned exists.
set -euo pipefail
root=$1
readme="$root/README.md"
status=0
fail() {
  echo "$1"
  status=1
}
table=$(sed -n '/^## Layout/,/^$/p;/^| folder/,/^$/p' "$readme")
listed=$(grep -o '^| `[^`]*/`' <<<"$table" | sed 's/^| `//; s/`$//' | sort -u)
while IFS= read -r folder; do
  [ -d "$root/$folder" ] || fail "README.md lists $folder, which does not exist"
done <<<"$listed"
# Folders of the tree: the top level (not hidden, not build output) and src/.
while IFS= read -r folder; do
  grep -qxF "$folder/" <<<"$listed" || fail "README.md's layout table does not list $folder/"
done < <(cd "$root" && { find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name 'build*' ! -name src;
                         find src -mindepth 1 -maxdepth 1 -type d; } | sed 's|^\./||' | sort)
while IFS= read -r folder; do
  grep -qF "\`${folder#src/}/\`" "$readme" || fail "README.md does not name ${folder#src/}/"
done < <(cd "$root" && find src/ui src/cli -mindepth 1 -maxdepth 1 -type d | sort)
while IFS= read -r script; do
  [ -x "$root/$script" ] || fail "README.md mentions $script, which is not an executable script"
done < <(grep -o 'scripts/[a-z-]*' "$readme" | sed 's|/$||' | grep -v '^scripts$' | sort -u)
while IFS= read -r name; do
  grep -qE "(scripts/|\`)${name}([\` ]|$)" "$readme" || fail "README.md does not mention scripts/$name"
done < <(cd "$root/scripts" && ls)
while IFS= read -r name; do
  grep -qF "$name" "$readme" || fail "README.md does not mention bench/$name"
done < <(cd "$root/bench" && ls | grep -E '_bench\.cpp$|^compare$' | sed 's/\.cpp$//')
[ $status -eq 0 ] && echo "README layout, scripts and benchmarks: all listed, all present"
exit $status
