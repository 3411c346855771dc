#!/usr/bin/env bash
# mouse_play_test.sh <zidi-runner> [content-dir]: the windowed game under Xvfb,
# played with real X pointer events. On a fresh record the first level's bank
# opening starts the run; a held drag steers the player one way and then the
# other until it crosses the end line; the button is released outside the
# window; a click on the success form's next button loads the second level,
# which a tap starts. Every step waits for the game's own trace, never for a
# guessed time; wall-clock limits only bound a game that stopped answering.
# Exits 77 (skipped) when xvfb-run, xdotool or jq is missing.
set -uo pipefail
readonly SKIP=77
runner=$1
content=${2:-}

for tool in xvfb-run xdotool jq; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (apt-get install xvfb xdotool jq)"
    exit $SKIP
  fi
done

# Everything below needs the X server; the screen is larger than the window so
# that the pointer can leave it.
if [[ -z "${MOUSE_PLAY_DISPLAY_READY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1280x24" env MOUSE_PLAY_DISPLAY_READY=1 \
    bash "$0" "$@"
fi
unset SDL_VIDEODRIVER  # the X11 driver, so that SDL hears the X pointer
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

work=$(mktemp -d)
runner_pid=
cleanup() {
  [[ -n "$runner_pid" ]] && kill "$runner_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

data=$work/data
trace=$work/trace.jsonl
summary=$work/summary.json
log=$work/run.log

fail() {
  echo "FAIL: $*"
  echo "== last trace line"; tail -n 1 "$trace" 2>/dev/null | cut -c1-400
  echo "== game output"; tail -n 25 "$log"
  exit 1
}

# Complete trace lines only: the game may be half way through writing one.
complete_trace() { sed '$d' "$trace" 2>/dev/null; }
trace_has() { complete_trace | grep -Eq "$1"; }

# wait_for WHAT SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local what=$1 limit=$2
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@"; do
    kill -0 "$runner_pid" 2>/dev/null || fail "the game quit while waiting for $what"
    ((SECONDS < deadline)) || fail "no $what within ${limit} s"
    sleep 0.1
  done
}

# The player's x in the newest complete trace line that has a player.
player_x() {
  complete_trace | grep '"player":' | tail -n 1 | jq -r '.player.pos[0]'
}
player_x_beyond() {  # player_x_beyond '>' 1.5
  local x
  x=$(player_x)
  [[ -n "$x" && "$x" != null ]] && jq -en "$x $1 $2" >/dev/null
}

# ------------------------------------------------------------------ the run

mkdir -p "$data"
args=(--data-dir "$data" --trace "$trace" --summary "$summary" --max-seconds 240 --seed 3)
[[ -n "$content" ]] && args+=(--content "$content")
"$runner" "${args[@]}" >"$log" 2>&1 &
runner_pid=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^ZIDI Runner$' | head -n 1)
if [[ -z "$window" ]]; then
  if grep -qi "can not open the game window\|can not start the video system" "$log"; then
    echo "SKIP: no OpenGL window on this X server"
    exit $SKIP
  fi
  fail "the game window never showed"
fi
eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT, X, Y
echo "window $WIDTH x $HEIGHT at $X,$Y"

pointer() { xdotool mousemove --window "$window" "$1" "$2"; }
# A row below the middle where the home and game forms have nothing to hit.
row=$((HEIGHT * 65 / 100))
centre=$((WIDTH / 2))

# Level 1: the splash, then the bank opening starts the run by itself.
wait_for "start of level 1" 120 trace_has '"state":"Started","uiLevelId":1,'
echo "level 1 started after its opening"

# One held drag steers right, then left; 90 window pixels are one unit.
pointer "$centre" "$row"
xdotool mousedown 1
drag_to() {
  local from=$1 to=$2 step=$(($2 > $1 ? 10 : -10)) x
  for ((x = from + step; step > 0 ? x <= to : x >= to; x += step)); do
    pointer "$x" "$row"
    sleep 0.02
  done
}
drag_to "$centre" $((centre + 180))
wait_for "steering to the right" 20 player_x_beyond '>' 1.5
drag_to $((centre + 180)) $((centre - 90))
wait_for "steering to the left" 20 player_x_beyond '<' -0.5
echo "the drag steered right and left"

wait_for "the end line" 120 trace_has '"events":\[[^]]*"Finish:Success"'
echo "level 1 won at the end line"
# Let go outside the window: the game must not keep a finger held.
xdotool mousemove $((X + WIDTH + 100)) $((Y + HEIGHT / 2))
xdotool mouseup 1

# The success form's next button, placed by its template on the 1080x1920
# reference canvas that is scaled to the window's height.
wait_for "the success form" 20 trace_has '"state":"Finish","uiLevelId":2,.*"forms":\[[^]]*102'
button_y=$(jq -r '.. | objects | select(.name? == "nextBtn") | .components[]
                  | select(.type == "RectTransform") | .anchoredPosition[1]' \
  "${content:-$(dirname "$0")/../../content}/Assets/GameMain/UI/UIForms/SuccessForm.template")
[[ -n "$button_y" ]] || fail "no next button in the success form's template"
click_y=$(jq -n "($HEIGHT / 2) - ($button_y) * $HEIGHT / 1920 | floor")
next_level_loading() { trace_has '"state":"(HomeLoad|Loading|Loaded)","uiLevelId":2,'; }
# The form may still be fading in at the first click; a few tries are allowed
# and counted.
clicks=0
until next_level_loading; do
  ((clicks < 3)) || fail "3 clicks at ($centre, $click_y) did not reach the next button"
  pointer "$centre" "$click_y"
  xdotool click 1
  clicks=$((clicks + 1))
  for _ in $(seq 20); do
    next_level_loading && break
    sleep 0.1
  done
done
echo "the next button answered after $clicks click(s)"

# Level 2 waits for a tap once its player stands on the track.
wait_for "level 2 with its player" 60 trace_has '"state":"Loaded","uiLevelId":2,"scene":"[^"]*","player"'
pointer "$centre" "$row"
xdotool click 1
wait_for "start of level 2" 10 trace_has '"state":"Started","uiLevelId":2,'
echo "a tap started level 2"

# SDL turns the signal into a quit, so the game writes its summary.
kill -TERM "$runner_pid"
wait "$runner_pid"
status=$?
runner_pid=
[[ $status -eq 0 ]] || fail "the game exited with $status"

jq -e '.levels[0] | .uiLevelId == 1 and .result == "Success" and .cause == "EndLine"' \
  "$summary" >/dev/null || fail "the summary does not hold level 1 won: $(cat "$summary")"
jq -e '.["Setting.UserData"] | fromjson | .UILevelId == 2 and .LogicLevelId == 1' \
  "$data/settings.json" >/dev/null || fail "the saved record is not at level 2: $(cat "$data/settings.json")"
if grep -E '^[0-9:.]+ +(error|critical)' "$log"; then
  fail "the game logged errors"
fi
echo "the windowed game plays end to end with the mouse"
