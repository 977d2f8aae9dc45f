# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tick benchmarks: an X server or a weston of their own, as
# $platform says (x11 or wayland), with Qt pointed at it.
case $platform in
x11) . "$(dirname "$0")/own_xvfb.sh"; export QT_QPA_PLATFORM=xcb ;;
wayland) . "$(dirname "$0")/own_weston.sh" ;;
*) echo "$0: x11 or wayland" >&2; exit 2 ;;
esac
