#!/usr/bin/env bash
# Runs zidi-runner headless through its start-up chain in several set-ups and
# checks its log, its settings file and its analytics file.
#   startup_test.sh <zidi-runner> <content dir> <content.pak>
set -uo pipefail
runner=$1
content=$2
pack=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run NAME ARGS...: runs the game, keeping its combined output in $work/NAME.log.
run() {
  local name=$1
  shift
  "$runner" --headless --max-seconds 3 --log-level info "$@" >"$work/$name.log" 2>&1
  echo $? >"$work/$name.rc"
}

# expect_in_order NAME TEXT...: each text appears in the log, after the previous one.
expect_in_order() {
  local name=$1
  shift
  local from=1
  for text in "$@"; do
    local line
    line=$(tail -n +"$from" "$work/$name.log" | grep -n -F -m1 -- "$text" | cut -d: -f1)
    if [[ -z "$line" ]]; then
      fail "$name: missing (in order) '$text'"
      return
    fi
    from=$((from + line))
  done
}

expect_absent() {
  if grep -q -F -- "$2" "$work/$1.log"; then fail "$1: unexpected '$2'"; fi
}

expect_rc() {
  local rc
  rc=$(cat "$work/$1.rc")
  if [[ "$rc" != "$2" ]]; then fail "$1: exit code $rc, expected $2"; fi
}

tables=(Entity Level Music Npc Player SceneTheme Sound UIForm UISound)
table_lines=()
for t in "${tables[@]}"; do table_lines+=("Load data table 'Assets/GameMain/DataTables/$t.txt' OK."); done

# 1. The whole chain in editor resource mode, with an English device.
run editor --data-dir "$work/d1" --language English
expect_rc editor 0
expect_in_order editor \
  "Init language settings complete, current language is 'English'." \
  "Init sound settings complete." \
  "Editor resource mode detected."
expect_in_order editor "Load config 'Assets/GameMain/Configs/DefaultConfig.txt' OK."
for line in "${table_lines[@]}"; do expect_in_order editor "$line"; done
expect_in_order editor "Load dictionary 'Assets/GameMain/Localization/English/Dictionaries/Default.xml' OK."
expect_in_order editor "Load font 'Main SDF' OK."
expect_in_order editor "Editor resource mode detected." "Procedure changed to 'ZIDI.ProcedureMain'."
expect_absent editor "Init current variant complete."
grep -q '"Level1"' "$work/d1/analytics.jsonl" 2>/dev/null && grep -q '"Start"' "$work/d1/analytics.jsonl" ||
  fail "editor: analytics.jsonl has no Start event for Level1"
grep -q 'Setting.Language' "$work/d1/settings.json" && fail "editor: English device stored a language"

# 2. A Chinese device keeps Chinese and stores no language.
run chinese --data-dir "$work/d2" --language ChineseSimplified
expect_in_order chinese "Init language settings complete, current language is 'ChineseSimplified'." \
  "Load dictionary 'Assets/GameMain/Localization/ChineseSimplified/Dictionaries/Default.xml' OK."
grep -q 'Setting.Language' "$work/d2/settings.json" && fail "chinese: a language was stored"

# 3. A Korean device falls back to English, stores it, and a second run keeps it.
run korean --data-dir "$work/d3" --language Korean
expect_in_order korean "Init language settings complete, current language is 'English'." \
  "Load dictionary 'Assets/GameMain/Localization/English/Dictionaries/Default.xml' OK."
grep -q '"Setting.Language": *"English"' "$work/d3/settings.json" || fail "korean: English not stored"
run korean2 --data-dir "$work/d3" --language ChineseSimplified
expect_in_order korean2 "Init language settings complete, current language is 'English'."

# 4. Package resource mode with the pack the build makes.
run package --data-dir "$work/d4" --language English --resource-mode package --pack "$pack"
expect_in_order package "Init current variant complete." "Package resource mode detected." \
  "Init resources complete." "Load config 'Assets/GameMain/Configs/DefaultConfig.txt' OK."
for line in "${table_lines[@]}"; do expect_in_order package "$line"; done
expect_in_order package "Procedure changed to 'ZIDI.ProcedureMain'."

# 5. A settings file cut in half is kept aside and play goes on.
mkdir -p "$work/d5"
cp "$work/d3/settings.json" "$work/d5/full.json"
head -c $(($(wc -c <"$work/d5/full.json") / 2)) "$work/d5/full.json" >"$work/d5/settings.json"
run cut --data-dir "$work/d5" --language English
expect_rc cut 0
grep -q -E "settings.json.*kept|kept.*settings.json" "$work/cut.log" || fail "cut: no warning naming the kept copy"
ls "$work/d5" | grep -q -v -E '^(settings.json|full.json|analytics.jsonl|logs)$' || fail "cut: no copy kept aside"
expect_in_order cut "Procedure changed to 'ZIDI.ProcedureMain'."

# 6. A normal settings file survives a run unchanged except for the keys it writes.
mkdir -p "$work/d6"
printf '{"Custom.Key": "kept", "Setting.MusicVolume": 0.5}' >"$work/d6/settings.json"
run normal --data-dir "$work/d6" --language English
grep -q '"Custom.Key": *"kept"' "$work/d6/settings.json" || fail "normal: a foreign key was lost"
grep -q '"Setting.MusicVolume": *0.5' "$work/d6/settings.json" || fail "normal: the stored music volume changed"

# 7. Damaged content: each fault gives its log line and the chain stops at preload without a crash;
# a headless run then ends with a non-zero code instead of waiting on the splash.
broken=$work/content
cp -r "$content" "$broken"
printf '\tbroken\tnot a number\n' >>"$broken/Assets/GameMain/DataTables/Level.txt"
printf 'Extra.Key\tcomment\tvalue\n' >>"$broken/Assets/GameMain/Configs/DefaultConfig.txt"
sed -i '0,/<String Key="home_level"/s//<String Key="home_level" Value="dup" \/>\n    <String Key="home_level"/' \
  "$broken/Assets/GameMain/Localization/English/Dictionaries/Default.xml"
run broken --data-dir "$work/d7" --language English --content "$broken"
expect_rc broken 1
expect_in_order broken "Can not load data table 'Assets/GameMain/DataTables/Level.txt'"
expect_in_order broken "which column count is invalid."
expect_in_order broken "Can not add raw string with key 'home_level' which may be invalid or duplicate."
expect_absent broken "Procedure changed to 'ZIDI.ProcedureMain'."

# 8. Bad command lines print the usage and fail.
for args in "--no-such-option" "--resource-mode floppy" "--log-level loud" "--frame-dt -1" "--language Klingon"; do
  # shellcheck disable=SC2086
  "$runner" --headless $args >"$work/bad.log" 2>&1
  rc=$?
  [[ $rc -ne 0 ]] || fail "bad options '$args' exited 0"
  grep -q -i "usage" "$work/bad.log" || fail "bad options '$args' printed no usage"
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed; logs:"
  for f in "$work"/*.log; do echo "== $f"; tail -n 40 "$f"; done
  exit 1
fi
echo "all start-up checks passed"
