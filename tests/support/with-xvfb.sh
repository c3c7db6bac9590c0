#!/usr/bin/env bash
# Runs a command on a virtual X display of its own. The X server picks a free display number
# itself (-displayfd), so runs side by side never share one: xvfb-run -a looks for a free number
# before starting its server, and two runs that look at once can end up on one server, where the
# loser's client meets the other's cookie and is refused.
# Usage: with-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT ...]
set -euo pipefail
if [ $# -lt 2 ]; then
    sed -n '6p' "$0" | sed 's/^# //'
    exit 2
fi
screen="$1"
shift
work="$(mktemp -d /tmp/velmora-xvfb-XXXXXX)"
server=""
clean_up() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap clean_up EXIT

# The server accepts the cookie of its authority file whatever display it takes; the client's
# file names the display once it is known.
: > "$work/server-auth"
: > "$work/client-auth"
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
xauth -q -f "$work/server-auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$work/server-auth" 3> "$work/display" \
    > "$work/server.log" 2>&1 &
server=$!
# The server writes its display number once it accepts connections, or closes the pipe unwritten
# when it fails.
display=""
read -r display < "$work/display" || true
if ! [[ "$display" =~ ^[0-9]+$ ]]; then
    echo "with-xvfb.sh: the X server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
fi
xauth -q -f "$work/client-auth" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie"
status=0
DISPLAY=":$display" XAUTHORITY="$work/client-auth" "$@" || status=$?
exit "$status"
