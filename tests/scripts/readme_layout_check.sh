#!/usr/bin/env bash
# The layout table of README.md names only folders that exist, and every
# script it mentions is there.
set -euo pipefail
root=$1
status=0
while IFS= read -r folder; do
  if [ ! -d "$root/$folder" ]; then
    echo "README.md lists $folder, which does not exist"
    status=1
  fi
done < <(sed -n '/^## Layout/,/^$/p;/^| folder/,/^$/p' "$root/README.md" \
           | grep -o '^| `[^`]*/`' | sed 's/^| `//; s/`$//' | sort -u)
while IFS= read -r script; do
  if [ ! -x "$root/$script" ]; then
    echo "README.md mentions $script, which is not an executable script"
    status=1
  fi
done < <(grep -o 'scripts/[a-z-]*' "$root/README.md" | sort -u)
[ $status -eq 0 ] && echo "README layout and scripts: all present"
exit $status
