# The level scenes: each committed scene is exactly what the level tool builds
# from its description, each keeps the contract of names the game needs, and
# none hides the player from the bank opening's camera.
if(TARGET zidi-level)
  set(ZIDI_LEVEL_DESCRIPTIONS ${ZIDI_CONTENT_DIR}/levels)
  set(ZIDI_LEVEL_SCENES ${ZIDI_CONTENT_DIR}/Assets/GameMain/Scenes/Level)
  add_test(NAME app.levels.regenerate
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/levels_test.sh $<TARGET_FILE:zidi-level>
                   ${ZIDI_LEVEL_DESCRIPTIONS} ${ZIDI_LEVEL_SCENES})
  if(TARGET zidi-level-check)
    file(GLOB ZIDI_COMMITTED_LEVEL_SCENES CONFIGURE_DEPENDS ${ZIDI_LEVEL_SCENES}/*.scene)
    add_test(NAME app.levels.contract
             COMMAND zidi-level-check --quiet --content ${ZIDI_CONTENT_DIR}
                     ${ZIDI_COMMITTED_LEVEL_SCENES})
  endif()
  if(TARGET zidi_level_tests)
    gtest_discover_tests(zidi_level_tests TEST_PREFIX "levels." DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  endif()
endif()
