# The charts the README and the method document show are the sweep's own: each drawn again in a
# copy of the worked example's directory, by the command the README gives, and compared with the
# file under docs/.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
configure_file("${SOURCE}/examples/worked/KORVENTAPSILUM.TSK" "${WORK}/KORVENTAPSILUM.TSK"
               COPYONLY)
set(failures "")
# Draws docs/NAME.svg again with the arguments after NAME.
function(redraw name)
  execute_process(COMMAND "${SWEEP}" ${ARGN} --csv table.csv --svg "${name}.svg"
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(APPEND failures "\n  ${name}: status ${status}: ${err}")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SOURCE}/docs/${name}.svg"
                            "${WORK}/${name}.svg" RESULT_VARIABLE differs)
    if(differs)
      string(APPEND failures "\n  docs/${name}.svg is not what the sweep draws now")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
redraw(sweep-worked-D-N --vary D=3.5:6.5:0.05 --vary N=100:140:20)
redraw(sweep-worked-D-N-target --vary D=3.5:6.5:0.05 --vary N=100:140:20 --target-pd 0.8)
redraw(solve-worked-D-N --solve D=3:8 --for PD>=0.9 --vary N=100:140:1)
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
