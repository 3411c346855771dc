# The windowed game under Xvfb, played end to end with real X pointer events:
# the opening starts level 1, a drag steers it to the end line, a click on the
# success form's next button loads level 2 and a tap starts it. Skipped when
# xvfb-run, xdotool or jq is missing.
if(TARGET zidi-runner)
  add_test(NAME app.mouse_play
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/mouse_play_test.sh $<TARGET_FILE:zidi-runner>
                   ${ZIDI_CONTENT_DIR})
  set_tests_properties(app.mouse_play PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                       SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
