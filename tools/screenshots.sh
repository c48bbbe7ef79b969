#!/usr/bin/env bash
# Screenshots of the real program on a virtual X display, with the test sound server as its sound
# card: the main window (idle, hot button, hot link, twice the density), each dialog, and the
# transport states (recording, paused, the finished recording in the list, playing). PNGs go to
# docs/screenshots/.
#   tools/screenshots.sh [build-dir]      (default: build; the program must be built there)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
[ -x "$build/orvellis" ] || { echo "no program at $build/orvellis: build it first" >&2; exit 1; }

# Everything below runs on its own X display.
if [ "${ORVELLIS_ON_XVFB:-}" != 1 ]; then
  exec tools/with-xvfb.sh env ORVELLIS_ON_XVFB=1 "$root/tools/screenshots.sh" "$@"
fi

out=$root/docs/screenshots
mkdir -p "$out"
work=$(mktemp -d /tmp/orvellis-shots.XXXXXX)
# The program records into its own folder: run a copy, with its encoder link and help page.
cp "$build/orvellis" "$work/"
cp -P "$build/lame" "$work/lame"  # the link to the encoder the build found
cp resources/help.html "$work/"

# shellcheck source=tools/test-sound-server.sh
source tools/test-sound-server.sh
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
  [ -n "${tone:-}" ] && kill "$tone" 2>/dev/null
  sound_server_stop
  rm -rf "$work"
}
trap cleanup EXIT
sound_server_start

main=""
left=0
top=0

start_program() {
  (cd "$work" && exec ./orvellis) &  # its file dialogs open in its folder
  program=$!
  main=$(xdotool search --sync --onlyvisible --pid "$program" --name '^Orvellis$' | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$main")"
  left=$X
  top=$Y
  xdotool windowfocus "$main"  # no window manager gives it: hints show only in the active window
  sleep 1
}

stop_program() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=""
}

# Clicks at a place given relative to the main window's top left corner.
click() {
  xdotool mousemove --sync $((left + $1)) $((top + $2)) click 1
}

hover() {
  xdotool mousemove --sync $((left + $1)) $((top + $2))
  sleep 1.5  # long enough for the hint
}

# The main window with a margin, so that hints that reach past it show.
shoot_main() {
  import -window root -crop $((520 + 80))x$((330 + 60))+$((left - 40))+$((top - 20)) +repage "$out/$1.png"
  echo "wrote docs/screenshots/$1.png"
}

# The newest visible window of the program other than the main window (a dialog).
dialog_window() {
  local id name
  for _ in $(seq 1 50); do
    for id in $(xdotool search --onlyvisible --pid "$program" 2>/dev/null | tac); do
      [ "$id" = "$main" ] && continue
      name=$(xdotool getwindowname "$id" 2>/dev/null || true)
      [ -n "$name" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# Photographs a dialog over the main window.
shoot_dialog() {
  local name=$1 id=$2
  xdotool mousemove $((left + 515)) $((top + 325))  # the mouse out of the picture
  sleep 0.7
  eval "$(xdotool getwindowgeometry --shell "$id")"
  local x0=$((X < left ? X : left)) y0=$((Y < top ? Y : top))
  local x1=$((X + WIDTH > left + 520 ? X + WIDTH : left + 520)) y1=$((Y + HEIGHT > top + 330 ? Y + HEIGHT : top + 330))
  import -window root -crop $((x1 - x0 + 40))x$((y1 - y0 + 40))+$((x0 - 20))+$((y0 - 20)) +repage "$out/$name.png"
  echo "wrote docs/screenshots/$name.png"
}

# Types into a dialog (its focused field) and presses a key.
type_into() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  [ -n "$2" ] && xdotool type --delay 5 "$2"
  xdotool key "$3"
  sleep 0.7
}

# Opens a dialog with a click, photographs it and closes it with Esc.
open_and_shoot() {
  local name=$1 id
  click "$2" "$3"
  if ! id=$(dialog_window); then
    echo "no dialog opened for $name" >&2
    return 0
  fi
  shoot_dialog "$name" "$id"
  type_into "$id" "" Escape
}

# Places on the main window, from its layout.
record=(38 78) pause=(90 78) stop=(142 78) play=(194 78)
settings=(257 78) mp3_option=(309 78) wave_to_mp3=(372 78)
about=(294 306) web=(125 308) first_row=(200 118) exit_button=(476 296)

start_program
xdotool mousemove $((left + 515)) $((top + 325))
sleep 0.5
shoot_main main
hover "${record[@]}"
shoot_main main-hot-button
hover "${web[@]}"
shoot_main main-hot-link

open_and_shoot mp3-option "${mp3_option[@]}"
open_and_shoot about "${about[@]}"
open_and_shoot settings "${settings[@]}"

# WAV to MP3 on a long file, so that the progress dialog stays long enough to be seen.
sox -q -n -r 44100 -c 2 "$work/long.wav" synth 300 pinknoise vol 0.3  # noise is slow to encode
click "${wave_to_mp3[@]}"
if id=$(dialog_window); then
  shoot_dialog wave-to-mp3-open "$id"
  type_into "$id" "$work/long.wav" Return
  if id=$(dialog_window); then
    type_into "$id" "$work/long.mp3" Return
    if id=$(dialog_window); then
      shoot_dialog converting "$id"
      type_into "$id" "" Escape
    fi
  fi
fi

# The transport, with a tone playing into the sound card so that the level meter moves.
sox -q -n -r 44100 -c 2 "$work/tone.wav" synth 30 sine 440 vol 0.5
paplay "$work/tone.wav" &
tone=$!
xdotool mousemove $((left + 515)) $((top + 325))
click "${record[@]}"
sleep 2.5
shoot_main recording
click "${pause[@]}"
sleep 1
shoot_main record-paused
click "${pause[@]}"
sleep 1.5
click "${stop[@]}"
sleep 1
kill "$tone" 2>/dev/null || true
tone=""
click "${first_row[@]}"
xdotool mousemove $((left + 515)) $((top + 325))
sleep 0.5
shoot_main recorded
click "${play[@]}"
sleep 1.5
shoot_main playing
click "${pause[@]}"
sleep 0.5
shoot_main play-paused
click "${stop[@]}"
sleep 0.5
click "${exit_button[@]}"
sleep 1
if kill -0 "$program" 2>/dev/null; then
  echo "Exit did not end the program" >&2
  stop_program
  exit 1
fi
wait "$program" 2>/dev/null || true
program=""

# Twice the density: every picture must stay sharp.
export QT_SCALE_FACTOR=2
start_program
xdotool mousemove 1 1
import -window "$main" "$out/main-2x.png"
echo "wrote docs/screenshots/main-2x.png"
stop_program
