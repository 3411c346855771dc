# Past the last row of the level table the levels wrap to the first row in
# the next theme, and the summary, the trace and the stored record follow.
if(TARGET zidi-runner)
  add_test(NAME app.wrap
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wrap_test.sh $<TARGET_FILE:zidi-runner>
                   ${ZIDI_CONTENT_DIR})
endif()
