# Whole-program checks of the start-up chain: the real executable, headless,
# against the real content (and damaged copies of it).
if(TARGET zidi-runner)
  add_test(NAME app.startup
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/startup_test.sh $<TARGET_FILE:zidi-runner>
                   ${ZIDI_CONTENT_DIR} $<TARGET_FILE_DIR:zidi-runner>/content.pak)
  set_tests_properties(app.startup PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen"
                       TIMEOUT 600)
endif()
