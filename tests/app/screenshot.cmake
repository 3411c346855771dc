# A windowed run on SDL's offscreen driver writes a screenshot of the level
# with its UI, in English and in Chinese.
if(TARGET zidi-runner)
  add_test(NAME app.screenshot
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/screenshot_test.sh $<TARGET_FILE:zidi-runner>)
  set_tests_properties(app.screenshot PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen"
                       TIMEOUT 300)
endif()
