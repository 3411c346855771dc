# The bot plays the same levels the same way for a seed, and its recorded input
# replays to the same summary without the bot.
if(TARGET zidi-runner)
  add_test(NAME app.autoplay
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/autoplay_test.sh $<TARGET_FILE:zidi-runner>)
  set_tests_properties(app.autoplay PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen"
                       TIMEOUT 900)
endif()
