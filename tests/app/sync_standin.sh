#!/bin/bash
# Speaks ramong-sync's command line for the app's tests. What it answers comes from files the
# test puts in the data folder: answer-CMD (the lines to print), exit-CMD (the exit status),
# sleep-CMD (seconds to take); the password each connect or lists got is added to
# password-seen; a sync copies sync-writes.json over the to-do file first, as
# the real helper writes the merged list; a connect that works writes sync-account.json and a
# disconnect removes it. Every call is logged, a line each, in calls.
set -u
[ "${1:-}" = --data ] || exit 2
data=$2
shift 2
cmd=${1#--}
printf '%s\n' "$*" >>"$data/calls"
# Two helpers at once would be a fault of the app: each call notes one that is still running.
if ! mkdir "$data/running" 2>/dev/null; then
  echo overlap >>"$data/calls"
fi
trap 'rmdir "$data/running" 2>/dev/null' EXIT
if [ "$cmd" = connect ] || [ "$cmd" = lists ]; then
  IFS= read -r password
  printf '%s\n' "$password" >>"$data/password-seen"
fi
# A server with no list of to-dos, unless the test gives it some.
[ "$cmd" = lists ] && [ ! -f "$data/answer-lists" ] && echo '{"lists":[]}'

if [ "$cmd" = sync ] && [ -f "$data/sync-writes.json" ]; then
  cp "$data/sync-writes.json" "$data/todos.json.new" && mv "$data/todos.json.new" "$data/todos.json"
fi
[ -f "$data/sleep-$cmd" ] && sleep "$(cat "$data/sleep-$cmd")"
[ -f "$data/answer-$cmd" ] && cat "$data/answer-$cmd"
status=$(cat "$data/exit-$cmd" 2>/dev/null || echo 0)
# The account file, as the real helper keeps it.
[ "$cmd" = connect ] && [ "$status" = 0 ] && echo '{}' >"$data/sync-account.json"
[ "$cmd" = disconnect ] && rm -f "$data/sync-account.json"
exit "$status"
