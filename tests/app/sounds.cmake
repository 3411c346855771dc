# The game's sounds: each committed effect is exactly what the sound tool
# makes, the music is a real MP3 of a plausible size, and a headless level in
# either resource mode plays its sounds without a missing asset.
if(TARGET zidi-sound)
  add_test(NAME app.sounds.regenerate
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sounds_test.sh $<TARGET_FILE:zidi-sound>
                   ${ZIDI_CONTENT_DIR})
  if(TARGET zidi_sound_tests)
    gtest_discover_tests(zidi_sound_tests TEST_PREFIX "sounds." DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  endif()
endif()
if(TARGET zidi-runner)
  add_test(NAME app.sounds.play
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sounds_play_test.sh $<TARGET_FILE:zidi-runner>
                   $<TARGET_FILE_DIR:zidi-runner>/content.pak)
  set_tests_properties(app.sounds.play PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen"
                       TIMEOUT 600)
endif()
