# Every finish report names the level its start named, over many levels and
# two seeds, and a level scene that is gone ends a headless run with an error
# naming it instead of a loading screen for ever.
if(TARGET zidi-runner)
  add_test(NAME app.reports
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/reports_test.sh $<TARGET_FILE:zidi-runner>
                   ${ZIDI_CONTENT_DIR})
  set_tests_properties(app.reports PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen"
                       TIMEOUT 900)
endif()
