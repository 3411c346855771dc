# Followers' leaps and officers' bullets cost the bot levels now and then: one
# ten-level run of a fixed seed loses at least one level to them and still
# finishes every level.
if(TARGET zidi-runner)
  add_test(NAME app.autoplay.losses
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/autoplay_losses_test.sh $<TARGET_FILE:zidi-runner>)
  set_tests_properties(app.autoplay.losses PROPERTIES
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen"
                       TIMEOUT 900)
endif()
