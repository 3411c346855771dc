#!/usr/bin/env bash
# gl_profile_test.sh <zidi-runner>: --gl-profile es runs the game on an OpenGL
# ES 3.0 context, says so in its log and draws the level (a shot of it
# compresses to far more than a blank frame); an unknown profile is refused.
set -uo pipefail
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s' '{"Setting.UserData": "{\"LogicLevelId\":2,\"UILevelId\":3,\"SceneTheme\":1,\"GameCount\":2}"}' \
  >"$work/settings.json"
if ! "$runner" --data-dir "$work" --gl-profile es --max-seconds 3.5 --screenshot "$work/es.png" --at 3 \
    --log-level info >"$work/es.log" 2>&1; then
  if grep -q -i "can not open the game window\|Could not create GL context" "$work/es.log"; then
    echo "SKIP: no OpenGL context on this machine"
    exit 0
  fi
  echo "FAIL: the es run failed"; tail -20 "$work/es.log"; exit 1
fi
if grep -q "No OpenGL ES 3.0 context" "$work/es.log"; then
  echo "SKIP: no OpenGL ES 3.0 context on this machine"
  exit 0
fi
status=0
if ! grep -q "Renderer: OpenGL ES 3.0 shaders on OpenGL ES" "$work/es.log"; then
  echo "FAIL: the log does not say the run is on an OpenGL ES context"; grep -i renderer "$work/es.log"
  status=1
fi
size=$(stat -c %s "$work/es.png" 2>/dev/null || echo 0)
if [[ $size -lt 20000 ]]; then
  echo "FAIL: the es screenshot is $size bytes (blank?)"; status=1
fi
"$runner" --headless --gl-profile vulkan --max-seconds 0.1 >"$work/bad.log" 2>&1
code=$?
if [[ $code -eq 0 ]] || ! grep -q "gl-profile" "$work/bad.log"; then
  echo "FAIL: an unknown profile was not refused (exit $code)"; status=1
fi
[[ $status -eq 0 ]] && echo "the game ran on OpenGL ES 3.0"
exit $status
