#!/usr/bin/env bash
# Fails when a program that the scripts, the tests or the app call comes from a Debian package
# that no set of scripts/deps.sh brings (itself or through what it depends on) and that a
# minimal Debian does not have: a fresh machine would miss it. The programs are found as
# command words of the shell files and as string literals that name a program in the C++ and
# Python sources. Usage: check-deps.sh [SOURCE_ROOT]
set -euo pipefail
root=$(cd "${1:-"$(dirname "$0")/.."}" && pwd)
cd "$root"

# Programs are looked up where Debian's packages put them; what a machine added elsewhere
# (/usr/local, a home folder) is its own business.
system_path=/usr/sbin:/usr/bin:/sbin:/bin
# Programs the files call that no set needs: deps.sh asks for sudo only where it is there.
not_commands=' sudo '

# Every package that a set brings, with everything it depends on.
mapfile -t listed < <(bash scripts/deps.sh --list)
declare -A brought=()
while IFS= read -r p; do
  brought[${p%%:*}]=1
done < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances "${listed[@]}" 2>/dev/null | sed -n 's/^\([a-z0-9][^ ]*\)$/\1/p;s/^ *\(Pre\)\{0,1\}Depends: \([^<][^ ]*\)$/\2/p')

# Packages every Debian system has: essential ones and those of priority required.
declare -A base=()
while IFS=' ' read -r name essential priority; do
  [ "$essential" = yes ] || [ "$priority" = required ] && base[$name]=1
done < <(dpkg-query -W -f='${Package} ${Essential} ${Priority}\n')

# COMMAND FILE pairs.
words() {
  local dirs=()
  for dir in scripts tests bench src .ci; do [ -d "$dir" ] && dirs+=("$dir"); done
  # Shell: the first word of each command, after the start of a line, a pipe, ;, &, $( or a
  # word that runs the next one (then, do, sudo, env...), past variable assignments and an
  # array that holds a command prefix.
  find "${dirs[@]}" -type f \( -name '*.sh' -o -path '.ci/*' \) | while IFS= read -r f; do
    sed -E -e 's/^\s*#.*//' -e 's/\s#\s.*//' \
      -e 's/(^|\s)(if|then|do|else|elif|while|until|exec|time|sudo|setsid|xargs|command|nice)\s+/\1; /g' \
      -e 's/(^|\s)(env|runuser)(\s+-[a-zA-Z]+(\s+[^-; ][^ ;]*)?)*(\s+--)?\s+/\1; /g' "$f" |
      grep -oE '(^|[|;&(`]|\$\()\s*([A-Za-z_][A-Za-z0-9_]*=[^ ]*\s+)*("?\$\{?[a-z_]+\[@\]\}?"?\s+)?[A-Za-z][A-Za-z0-9._+-]*' |
      sed -E 's/.*[^A-Za-z0-9._+-]([A-Za-z][A-Za-z0-9._+-]*)$/\1/' | sed "s|\$| $f|" || true
  done
  # C++ and Python: a literal that is an absolute path to a program, or a program's name on a
  # line that starts or looks for one, or names a program or shell.
  local literal="[\"'][A-Za-z][A-Za-z0-9._+-]*[\"']" path="[\"'](/usr)?(/s?bin|/usr/libexec)/([A-Za-z0-9._+-]+/)*[A-Za-z][A-Za-z0-9._+-]*[\"']"
  local calls='(execute|start|startDetached|findExecutable|setProgram|run|output|Popen|check_output|check_call|call)\s*\(|\b(program|shell)\b'
  find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.py' \) | while IFS= read -r f; do
    { grep -oE "$path" "$f" || true; grep -E "$calls" "$f" | grep -oE "$literal" || true; } |
      sed -E "s/^[\"']//;s/[\"']$//" | sed "s|\$| $f|"
  done
}

# The first file that uses each program.
declare -A used=()
builtins=" $(compgen -b | tr '\n' ' ') $(compgen -k | tr '\n' ' ') "
while read -r word file; do
  [[ $not_commands == *" $word "* || $builtins == *" $word "* ]] && continue
  if [[ $word == /* ]]; then
    [ -e "$word" ] && used[$word]=$file
  else
    # A word that is no program here is text, not a command.
    for dir in ${system_path//:/ }; do
      if [ -f "$dir/$word" ] && [ -x "$dir/$word" ]; then
        used[$dir/$word]=$file
        break
      fi
    done
  fi
done < <(words | sort -u -k1,1)

# Their packages, asked for at once; with /bin merged into /usr/bin a file may be known by
# either name.
declare -A owner=() named=()
for path in "${!used[@]}"; do
  for name in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr${path#/usr}"; do
    named[$name]+=" $path"
  done
done
while IFS= read -r line; do
  [[ $line == diversion* ]] && continue
  packages=${line%%: /*}
  packages=${packages%%,*}
  for path in ${named[${line#*: }]:-}; do
    [ -n "${owner[$path]:-}" ] || owner[$path]=${packages%%:*}
  done
done < <(dpkg -S "${!named[@]}" 2>/dev/null || true)

bad=0
for path in "${!used[@]}"; do
  pkg=${owner[$path]:-}
  if [ -z "$pkg" ]; then
    echo "check-deps: $path (used in ${used[$path]}) belongs to no Debian package" >&2
    bad=1
  elif [ -z "${base[$pkg]:-}" ] && [ -z "${brought[$pkg]:-}" ]; then
    echo "check-deps: ${path##*/} (package $pkg, used in ${used[$path]}) is in no set of scripts/deps.sh" >&2
    bad=1
  fi
done

[ "$bad" -eq 0 ] && echo "deps: every program the scripts and tests call comes from a listed package"
exit "$bad"
