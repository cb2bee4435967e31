#!/usr/bin/env bash
# What quillon-cli loads, in the dynamic loader's own account: commands that
# neither draw nor talk start without QtGui, QtSvg, QtWidgets and QtNetwork.
# The core must show up as loaded, so that the check sees real loads.
#   cli_loads_check.sh QUILLON_CLI EXAMPLE_PHONE_FOLDER
set -u
cli=$1
phone=$2
status=0
for run in "--help" "ls $phone" "hidden $phone/Private/10202be9/101F8847.txt list"; do
  # shellcheck disable=SC2086 # the run's words are the arguments
  log=$(LD_DEBUG=libs "$cli" $run 2>&1 >/dev/null)
  if ! grep -q 'calling init: .*libquillon_core' <<<"$log"; then
    echo "quillon-cli $run: the loader's log shows no libquillon_core"
    status=1
  fi
  if loaded=$(grep -E 'calling init: .*(Qt6Gui|Qt6Svg|Qt6Widgets|Qt6Network)' <<<"$log"); then
    echo "quillon-cli $run loads what it does not use:"
    echo "$loaded"
    status=1
  fi
done
exit $status
