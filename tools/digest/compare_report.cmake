# Runs korv_report on an example deck and compares its output with the stored report file.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" "${EXAMPLE}/KORVENTAPSILUM.TSK"
                OUTPUT_FILE "${WORK}/KORVENTAPSILUM.SON" ERROR_VARIABLE err
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "korv_report ended with ${status}: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/KORVENTAPSILUM.SON"
                        "${EXAMPLE}/KORVENTAPSILUM.SON" RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the report of ${EXAMPLE} differs from the stored one")
endif()
