#!/usr/bin/env bash
# The layer check must refuse each forbidden include and accept the allowed ones, on small
# trees made here, so that a check that stopped looking cannot pass unnoticed.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

make_tree() {
  rm -rf "${tree:?}"/*
  mkdir -p "$tree"/{core/todos,platform/linux,ui/todos,app}
  printf '#include "core/todos/Todo.h"\n#include "platform/FileMover.h"\n' >"$tree/core/todos/Store.cpp"
  printf '#include "core/todos/Store.h"\n#include "ui/common/Theme.h"\n' >"$tree/ui/todos/Row.cpp"
  printf '#include "platform/FileMover.h"\n#include "platform/linux/Tray.h"\n' >"$tree/platform/linux/Tray.cpp"
  printf '#include "platform/linux/Tray.h"\n#include "ui/main/MainView.h"\n' >"$tree/app/Main.cpp"
}

make_tree
bash "$check" "$tree" >/dev/null || { echo "FAIL: a tree with allowed includes was refused"; exit 1; }

fails=0
while IFS='|' read -r file include; do
  make_tree
  printf '#include "%s"\n' "$include" >>"$tree/$file"
  if bash "$check" "$tree" >/dev/null 2>&1; then
    echo "FAIL: $file including $include was accepted"
    fails=1
  fi
done <<'CASES'
core/todos/Store.cpp|platform/linux/HotKey.h
core/todos/Store.cpp|platform/linux/SingleInstance.h
core/todos/Store.cpp|ui/todos/TodoListModel.h
core/todos/Store.cpp|app/AppDelegate.h
core/todos/Store.cpp|Store.h
ui/todos/Row.cpp|platform/FileMover.h
ui/todos/Row.cpp|platform/linux/Tray.h
ui/todos/Row.cpp|app/PopupWindow.h
platform/linux/Tray.cpp|ui/common/Theme.h
platform/linux/Tray.cpp|core/todos/Store.h
CASES
[ "$fails" -eq 0 ] && echo "every forbidden include was refused"
exit "$fails"
