#!/usr/bin/env bash
# screenshot_test.sh <zidi-runner>: a shot at game second 3 of level 3 (past the
# splash, with the game form up) in each language. A level drawn with its UI
# compresses to far more than a blank or single-colour frame does.
set -uo pipefail
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for language in English ChineseSimplified; do
  mkdir -p "$work/$language"
  printf '%s' '{"Setting.UserData": "{\"LogicLevelId\":2,\"UILevelId\":3,\"SceneTheme\":1,\"GameCount\":2}"}' \
    >"$work/$language/settings.json"
  if ! "$runner" --data-dir "$work/$language" --language "$language" --max-seconds 3.5 \
      --screenshot "$work/$language.png" --at 3 >"$work/$language.log" 2>&1; then
    if grep -q -i "can not open the game window\|no gl context\|Could not create GL context" "$work/$language.log"; then
      echo "SKIP: no OpenGL context on this machine"
      exit 0
    fi
    echo "FAIL: $language run failed"; tail -20 "$work/$language.log"; status=1; continue
  fi
  size=$(stat -c %s "$work/$language.png" 2>/dev/null || echo 0)
  if [[ $size -lt 20000 ]]; then
    echo "FAIL: $language screenshot is $size bytes (blank?)"; status=1
  fi
done
[[ $status -eq 0 ]] && echo "screenshots written"
exit $status
