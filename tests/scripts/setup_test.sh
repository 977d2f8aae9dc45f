#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/setup against stand-ins for dpkg-query, id, sudo and apt-get: what
# it installs, through which sudo rule, what it says where sudo refuses, and
# that a Ctrl-C while it looks at what is installed installs nothing. Run in
# a session of its own, so that there is no terminal to ask a password on.
#   setup_test.sh SOURCE_DIR
set -eu
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fakes=$work/bin
mkdir "$fakes"
failed=0
passed=0

# The stand-ins read what to do from $work/uid and $work/sudo, and apt-get
# writes each call, with the front end it was given, to $work/apt-get.
cat >"$fakes/id" <<'EOF'
#!/bin/sh
[ "$1" = -u ] && exec cat "$FAKE_WORK/uid"
exec /usr/bin/id "$@"
EOF
cat >"$fakes/dpkg-query" <<'EOF'
#!/bin/sh
# The first of the packages is installed, the rest missing; or, told so,
# Ctrl-C comes while it looks.
[ ! -e "$FAKE_WORK/interrupt" ] || { kill -INT 0; sleep 30; }
shift 2
printf ' ii %s ' "$1"
EOF
cat >"$fakes/apt-get" <<'EOF'
#!/bin/sh
[ "$1" = --version ] && exit 0
echo "${DEBIAN_FRONTEND:-unset} $*" >>"$FAKE_WORK/apt-get"
EOF
cat >"$fakes/sudo" <<'EOF'
#!/bin/sh
# As sudo does with the rule given: all (NOPASSWD: ALL), apt-only
# (NOPASSWD: /usr/bin/apt-get, no SETENV), password, or other (a rule for
# another command). Its own environment is never passed on.
[ "$1" = -n ] && shift
case $(cat "$FAKE_WORK/sudo") in
all) exec env -u DEBIAN_FRONTEND "$@" ;;
apt-only)
    case $1 in
    *=*) echo "sudo: sorry, you are not allowed to set the following environment variables: ${1%%=*}" >&2; exit 1 ;;
    esac
    exec env -u DEBIAN_FRONTEND "$@" ;;
password) echo "sudo: a password is required" >&2; exit 1 ;;
other) echo "Sorry, user dev is not allowed to execute '/usr/bin/apt-get --version' as root on host." >&2; exit 1 ;;
esac
EOF
chmod +x "$fakes"/*

# case NAME UID SUDO MODE STATUS SAID APT-GET
#   SAID is a piece of what it prints; APT-GET the calls of apt-get, one a
#   line, "|" between lines ("" for none).
case_of() {
    rm -f "$work/apt-get" "$work/interrupt" "$work/out"
    echo "$2" >"$work/uid"
    echo "$3" >"$work/sudo"
    if [ "$3" = interrupt ]; then
        : >"$work/interrupt"
        echo all >"$work/sudo"
    fi
    status=0
    # Ctrl-C is to reach it as at a terminal: not ignored, as a shell
    # leaves it for what it starts in the background.
    FAKE_WORK=$work PATH="$fakes:$PATH" FARTOLET_BUILD_DIR=$work/build \
        setsid -w perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' "$source/scripts/setup" "$4" \
        >"$work/out" 2>&1 </dev/null || status=$?
    calls=""
    [ ! -f "$work/apt-get" ] || calls=$(tr '\n' '|' <"$work/apt-get" | sed 's/|$//')
    why=""
    [ "$status" -eq "$5" ] || why="status $status, not $5"
    grep -qF -- "$6" "$work/out" || why="$why; it does not say \"$6\""
    [ "$calls" = "$7" ] || why="$why; apt-get was called as \"$calls\", not \"$7\""
    if [ -n "$why" ]; then
        echo "FAIL: $1: ${why#; }; it printed:" >&2
        sed 's/^/    /' "$work/out" >&2
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
}

# The packages that play needs, but the first, which the stand-in has.
play=$(sed -n '/^play="/,/^"/p' "$source/scripts/setup" | sed '1d;$d' | sed 1d | tr '\n' ' ' | sed 's/ $//')
installs="noninteractive update|noninteractive install -y --no-install-recommends $play"

case_of "as root" 0 none play 0 "packages: installing $play" "$installs"
case_of "sudo for all" 1000 all play 0 "packages: installing $play" "$installs"
case_of "sudo for apt-get alone" 1000 apt-only play 0 \
    "refuses to set DEBIAN_FRONTEND for it (sorry, you are not allowed to set the following environment variables: DEBIAN_FRONTEND)" \
    "unset update|unset install -y --no-install-recommends $play"
case_of "sudo wants a password, no terminal" 1000 password play 1 \
    "sudo wants a password, which cannot be asked without a terminal; run ./scripts/setup play in a terminal" ""
case_of "sudo refuses apt-get" 1000 other play 1 \
    "sudo refuses to run apt-get (Sorry, user dev is not allowed to execute '/usr/bin/apt-get --version' as root on host.)" ""
case_of "Ctrl-C while looking" 0 interrupt play 130 \
    "packages: interrupted while looking at what is installed; nothing was installed" ""
case_of "Ctrl-C while looking, as a user" 1000 interrupt test 130 \
    "packages: interrupted while looking at what is installed; nothing was installed" ""

echo "setup: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
