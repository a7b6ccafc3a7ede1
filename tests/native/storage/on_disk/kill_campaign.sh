#!/usr/bin/env bash
# The long kill campaign: save_worker processes killed with SIGKILL at
# random moments while they save, 10,000 times unless told otherwise, with
# no time limit. CI runs a few hundred of the same rounds.
#   tests/native/storage/on_disk/kill_campaign.sh <build tree> [rounds]
set -euo pipefail
build=${1:?usage: kill_campaign.sh <build tree> [rounds]}
rounds=${2:-10000}
tests=$(find "$build" -name on_disk_tests -type f -perm -u+x | head -n 1)
[[ -n "$tests" ]] || { echo "no on_disk_tests under $build" >&2; exit 1; }
RUVOREVIV_KILL_ROUNDS=$rounds RUVOREVIV_KILL_SECONDS=0 \
  exec "$tests" --gtest_filter='KilledSaves.*'
