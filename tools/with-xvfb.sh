#!/usr/bin/env bash
# Runs a command on a private virtual X display and ends the display after it.
#   tools/with-xvfb.sh command [arguments...]
# Xvfb picks the display number itself (-displayfd), so it never shares one with a server that
# already listens on it, even one in another container. -noreset: by default the server resets
# whenever its last client leaves, and a client that connects just then is refused.
set -euo pipefail

dir=$(mktemp -d -t orvellis-xvfb.XXXXXX)
xvfb=""
child=""
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 -dpi 96 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
display=""
for _ in $(seq 1 100); do
  display=$(head -n 1 "$dir/display" 2>/dev/null || true)  # the server may not have opened it yet
  [ -n "$display" ] && DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 && break
  display=""
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "the virtual X server did not start; its log:" >&2
  cat "$dir/log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset XAUTHORITY  # the server has no cookie: only local clients reach it

# In the background, so that a time-out's TERM ends the command and the display at once.
"$@" &
child=$!
status=0
wait "$child" || status=$?
child=""
exit "$status"
