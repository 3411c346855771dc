# The difficulty curve tool: its table's own tests, and a short measurement of
# the first levels by the bot in which every run must finish a try (the full
# curve over every level and twenty seeds is the README's table, made by
# zidi-curve itself). From level 3 on, a run that taps once to start and never
# steers loses every level.
if(TARGET zidi-curve)
  if(TARGET zidi_curve_tests)
    gtest_discover_tests(zidi_curve_tests TEST_PREFIX "curve." DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  endif()
  add_test(NAME app.curve.bot
           COMMAND zidi-curve --runner $<TARGET_FILE:zidi-runner> --content ${ZIDI_CONTENT_DIR}
                   --levels 3 --seeds 2 --max-tries 2 --jobs 4)
  add_test(NAME app.curve.never_steering
           COMMAND zidi-curve --runner $<TARGET_FILE:zidi-runner> --content ${ZIDI_CONTENT_DIR}
                   --input-script ${CMAKE_CURRENT_LIST_DIR}/tap_once.jsonl --seeds 1 --max-tries 1 --levels 3-30
                   --expect-lost-from 3 --jobs 8)
endif()
