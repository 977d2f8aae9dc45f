# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmark scripts: starts a headless weston with a runtime
# folder of its own, points Qt's Wayland platform at it, and stops it again
# when the script ends. Leaves a scratch folder in $work.
work=$(mktemp -d)
weston=""
trap '[ -z "$weston" ] || kill "$weston" 2>/dev/null || true; rm -rf "$work"' EXIT
XDG_RUNTIME_DIR=$work/runtime
WAYLAND_DISPLAY=bench
QT_QPA_PLATFORM=wayland
export XDG_RUNTIME_DIR WAYLAND_DISPLAY QT_QPA_PLATFORM
unset DISPLAY
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=bench --width=1024 --height=768 --idle-time=0 \
    >"$work/weston.log" 2>&1 &
weston=$!
i=0
while [ ! -S "$XDG_RUNTIME_DIR/bench" ]; do
    i=$((i + 1))
    [ "$i" -lt 100 ] || { echo "$0: weston did not start" >&2; exit 1; }
    sleep 0.1
done
