#!/usr/bin/env bash
# The dependency check must refuse a program whose package no set brings and accept one that
# a listed package brings, itself or through its dependencies, on small trees made here.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fails=0
# expected outcome | packages the sets list | file | its text
while IFS='|' read -r expected listed file text; do
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/scripts" "$(dirname "$tree/$file")"
  printf '#!/usr/bin/env bash\n[ "$1" = --list ] && printf "%%s\\n" bash %s\n' "$listed" >"$tree/scripts/deps.sh"
  printf '%b\n' "$text" >"$tree/$file"
  if bash "$check" "$tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $file with '$text' and sets '$listed': $got, expected $expected"
    fails=1
  fi
done <<'CASES'
fail||scripts/a.sh|xdotool key a
pass|xdotool|scripts/a.sh|xdotool key a
fail||scripts/a.sh|if true; then trayer --edge top & fi
fail||scripts/a.sh|env=(env -u X)\n"${env[@]}" gsettings set a b c
pass|libglib2.0-bin|scripts/a.sh|env=(env -u X)\n"${env[@]}" gsettings set a b c
fail||tests/e2e/tst_A.cpp|QProcess::execute(u"xdotool"_s, {});
fail||tests/e2e/tst_A.cpp|const QString tool = u"/usr/bin/xdotool"_s;
pass|dbus|tests/e2e/tst_A.cpp|process.start(u"dbus-daemon"_s, {});
pass||scripts/a.sh|# xdotool is not called here\nls -l | sort
CASES
[ "$fails" -eq 0 ] && echo "every program from an unlisted package was refused"
exit "$fails"
