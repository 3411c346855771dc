# The soak run: hundreds of levels headless with the bot under the sanitizers.
# It takes the better part of an hour even in an optimised build, so it exists
# only in a build configured with ZIDI_SOAK=ON (soak.sh does that) and carries
# the label "soak".
if(ZIDI_SOAK AND TARGET zidi-runner)
  add_test(NAME app.soak
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/soak_test.sh $<TARGET_FILE:zidi-runner>
                   ${CMAKE_BINARY_DIR}/soak)
  set_tests_properties(app.soak PROPERTIES LABELS soak
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen"
                       TIMEOUT 14400)
endif()
