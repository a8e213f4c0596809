# Sourced by with-desktop.sh: starts an IBus daemon with the Hangul engine on $DISPLAY, its
# settings kept in $scratch. Exports IBUS_ADDRESS, which the ibus tool and GTK use, and
# IBUS_ADDRESS_FILE: Qt's input context reads only ~/.config/ibus/bus/<that file's name>, so a
# Qt app with a home of its own needs that file copied there. Needs the pids array.
ibus_config="$scratch/ibus-config"
mkdir -p "$ibus_config"
# The engine starts in Hangul mode, so typed two-set keys compose syllables at once.
ibus_env=(env -u IBUS_ADDRESS GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$ibus_config")
"${ibus_env[@]}" gsettings set org.freedesktop.ibus.engine.hangul initial-input-mode 'hangul'
"${ibus_env[@]}" gsettings set org.freedesktop.ibus.general preload-engines "['hangul']"
"${ibus_env[@]}" ibus-daemon --replace --xim --panel=disable >/dev/null 2>&1 &
pids+=($!)
IBUS_ADDRESS=""
for _ in $(seq 100); do
  IBUS_ADDRESS=$("${ibus_env[@]}" ibus address 2>/dev/null || true)
  if [ -n "$IBUS_ADDRESS" ] && [ "$IBUS_ADDRESS" != "(null)" ] &&
    IBUS_ADDRESS=$IBUS_ADDRESS ibus list-engine 2>/dev/null | grep -q hangul; then
    break
  fi
  IBUS_ADDRESS=""
  sleep 0.1
done
if [ -n "$IBUS_ADDRESS" ]; then
  IBUS_ADDRESS_FILE=$(compgen -G "$ibus_config/ibus/bus/*-unix-${DISPLAY#:}" | head -n1)
  export IBUS_ADDRESS IBUS_ADDRESS_FILE
else
  echo "with-desktop: the IBus daemon did not start" >&2
fi
