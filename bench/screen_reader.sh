#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What Orca says to a player who plays by the keyboard: the game on an Xvfb
# display of its own, with openbox, a session bus, the accessibility bus and
# Orca, which speaks through speech-dispatcher's dummy voice and so makes no
# sound. The keys are pressed one after another, and under each comes what
# Orca spoke after it, word for word as Orca's debug log has it.
#   bench/screen_reader.sh BUILD_DIR KEY...    (keys as xdotool names them: Tab Return space F10 Down)
# PAUSE is the seconds given to each key (2 unless set). The game plays in a
# scratch folder; SAVE=FILE puts a copy of FILE there as its save.sav first.
# ORCA_LOG=FILE keeps Orca's whole debug log there.
# Needs orca, speech-dispatcher, at-spi2-core, openbox, xdotool, x11-utils,
# procps, dbus-daemon and xvfb. Orca will not start while another Orca of
# the same user runs anywhere on the machine, nor is that one ended here
# (orca --replace would end them all): run it as another user then.
set -eu
. "$(dirname "$0")/arguments.sh"
[ $# -ge 2 ] || wrong "a build folder and at least one key"
build=$1
shift
pause=${PAUSE:-2}
case $pause in '' | *[!0-9.]* | *.*.* | .) wrong "PAUSE is a number of seconds, not \"$pause\"" ;; esac
[ -z "${SAVE:-}" ] || [ -f "$SAVE" ] || wrong "SAVE names no file: $SAVE"
built "$build" app/fartolet
game=$(realpath "$build/app/fartolet")
launcher=/usr/libexec/at-spi-bus-launcher
missing=""
for tool in orca speech-dispatcher openbox xdotool xprop pgrep dbus-daemon Xvfb; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
[ -x "$launcher" ] || missing="$missing at-spi-bus-launcher"
[ -z "$missing" ] || {
    echo "$0: missing:$missing (apt-get install orca speech-dispatcher at-spi2-core openbox xdotool x11-utils procps dbus-daemon xvfb)" >&2
    exit 1
}
if other=$(pgrep -d ' ' -u "$(id -u)" -x orca); then
    echo "$0: another Orca of this user runs (pid $other), and Orca starts beside none: run this as another user" >&2
    exit 1
fi

. "$(dirname "$0")/own_xvfb.sh"
pids=""
speechd_pid=""
stop() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    [ -z "$speechd_pid" ] || kill "$speechd_pid" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

# A home of its own: Orca's settings at their defaults, and a voice that
# needs no sound card. The dummy voice plays a sound file as well; with no
# sound server and no card, speech-dispatcher would turn to espeak-ng,
# which then hangs, and Orca, waiting for it, would hear no key and follow
# no focus after its first words.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8
unset XDG_CONFIG_HOME XDG_DATA_HOME WAYLAND_DISPLAY
mkdir -p "$HOME/.config/speech-dispatcher" "$HOME/.local/share/orca" "$XDG_RUNTIME_DIR" "$work/play"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
printf 'DefaultModule dummy\nAudioOutputMethod "alsa"\n' >"$HOME/.config/speech-dispatcher/speechd.conf"
# Orca writes its log through a buffer; each line is wanted as it comes.
cat >"$HOME/.local/share/orca/orca-customizations.py" <<'END'
from orca import debug
if debug.debugFile:
    debug.debugFile.reconfigure(line_buffering=True)
END
[ -z "${SAVE:-}" ] || cp "$SAVE" "$work/play/save.sav"
log="$work/orca.log"

# await WHAT COMMAND...: waits up to a minute for COMMAND to succeed.
await() {
    what=$1
    shift
    i=0
    until "$@" >/dev/null 2>&1; do
        i=$((i + 1))
        [ "$i" -lt 600 ] || { echo "$0: $what within 60 s" >&2; exit 1; }
        sleep 0.1
    done
}
spoke() { grep -q "SPEECH OUTPUT: .$1" "$log"; }
wm_named() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
bus_named() { xprop -root AT_SPI_BUS | grep -q unix; }

dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
pids="$pids $!"
await "the session bus did not start" test -s "$work/bus"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
openbox >"$work/openbox.log" 2>&1 &
pids="$pids $!"
await "openbox did not start" wm_named
"$launcher" --launch-immediately >"$work/at-spi.log" 2>&1 &
pids="$pids $!"
await "the accessibility bus did not start" bus_named
orca --debug-file="$log" >"$work/orca.out" 2>&1 &
orca=$!
pids="$orca $pids"
await "Orca did not speak ($(cat "$work/orca.out" 2>/dev/null))" spoke "Screen reader on"
speechd_pid=$(cat "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null || true)
(cd "$work/play" && exec "$game") >"$work/game.out" 2>"$work/game.err" &
player=$!
pids="$player $pids"
await "Orca did not name the game's window" spoke "ФАРТОЛЁТ"
sleep "$pause"

: >"$work/keys"
for key; do
    printf '%s %s\n' "$(date +%H:%M:%S.%N)" "$key" >>"$work/keys"
    xdotool key "$key"
    sleep "$pause"
done

# What Orca says from here on, its farewell too, is not a key's.
printf '%s %s\n' "$(date +%H:%M:%S.%N)" "(the end)" >>"$work/keys"
if kill -0 "$player" 2>/dev/null; then
    ended="the game was still running and was ended here"
else
    status=0
    wait "$player" || status=$?
    ended="the game ended with status $status"
fi
# Orca may take its time over a polite end; its log is whole already.
kill "$orca" 2>/dev/null || true
i=0
while kill -0 "$orca" 2>/dev/null && [ "$i" -lt 50 ]; do i=$((i + 1)); sleep 0.1; done
kill -9 "$orca" 2>/dev/null || true
wait "$orca" 2>/dev/null || true
[ -z "${ORCA_LOG:-}" ] || cp "$log" "$ORCA_LOG"

# Orca stamps each line with the time of day; a text it speaks may run over
# several lines, each after the first indented, until the next stamped one,
# and the voice it was spoken in follows it (with a space before it from
# Orca 48 on).
awk -v keys="$work/keys" '
function seconds(stamp,    p) { split(stamp, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
function said(text) {
    sub(/ ?\{.*\}$/, "", text)
    at = speaking
    n = 0
    while (n < count && at >= times[n + 1]) n++
    words[n] = words[n] (words[n] == "" ? "" : " ") text
}
BEGIN {
    count = 0
    while ((getline line < keys) > 0) {
        count++
        times[count] = seconds(substr(line, 1, index(line, " ") - 1))
        names[count] = substr(line, index(line, " ") + 1)
    }
}
/^[0-9][0-9]:[0-9][0-9]:[0-9.]+ - / {
    if (text != "") said(text)
    text = ""
    if (index($0, " - SPEECH OUTPUT: ")) {
        speaking = seconds($1)
        text = substr($0, index($0, "SPEECH OUTPUT: ") + 15)
    }
    next
}
text != "" { line = $0; sub(/^ +/, "", line); text = text "\\n" line }
END {
    if (text != "") said(text)
    print "before the first key: " words[0]
    for (i = 1; i <= count; i++) printf "%-10s %s\n", names[i], (words[i] == "" ? "(nothing)" : words[i])
}' "$log"
echo "$ended"
if [ -s "$work/game.err" ]; then
    echo "the game's standard error:"
    cat "$work/game.err"
fi
