# A windowed run on SDL's offscreen driver with --gl-profile es: the phone's
# OpenGL ES 3.0 context, drawn and logged.
if(TARGET zidi-runner)
  add_test(NAME app.gl_profile
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/gl_profile_test.sh $<TARGET_FILE:zidi-runner>)
  set_tests_properties(app.gl_profile PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen"
                       TIMEOUT 300)
endif()
