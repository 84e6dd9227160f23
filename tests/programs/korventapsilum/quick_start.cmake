# Follows the README's quick start in a scratch directory: the worked deck copied and edited,
# the program run there, and the three things that catch newcomers, each as the README says.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/myship" "${WORK}/elsewhere")

# Runs the program in dir with the reply on standard input; sets out, err and status.
function(run_program dir reply)
  file(WRITE "${WORK}/reply.txt" "${reply}")
  execute_process(COMMAND "${PROGRAM}" WORKING_DIRECTORY "${dir}" INPUT_FILE "${WORK}/reply.txt"
                  OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE s)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
  set(status "${s}" PARENT_SCOPE)
endfunction()

# Stops the test with the message unless every condition of the list holds.
function(expect message)
  separate_arguments(condition NATIVE_COMMAND "${ARGN}")
  if(NOT (${condition}))
    message(FATAL_ERROR "${message}")
  endif()
endfunction()

# The deck copied, one value edited, the run.
file(READ "${EXAMPLE}/KORVENTAPSILUM.TSK" deck)
string(REPLACE "\n15.0" "\n16.0" edited "${deck}")
file(WRITE "${WORK}/myship/KORVENTAPSILUM.TSK" "${edited}")
run_program("${WORK}/myship" "\n")
string(FIND "${out}" "Vs = 16.00" shown)
string(FIND "${out}" "Stop - Program terminated." stopped)
expect("the edited deck: ${status} ${shown} ${stopped} ${err}" "status EQUAL 0 AND shown GREATER -1 AND stopped GREATER -1")
expect("no report file" "EXISTS ${WORK}/myship/KORVENTAPSILUM.SON")

# A decimal comma: 15,5 gives Vs = 15; 0,25 0,18 gives w = 0 and t = 25 (a field of asterisks)
# and a negative thrust, and the run ends normally.
string(REPLACE "\n15.0" "\n15,5" commas "${deck}")
string(REPLACE "\n0.25  0.18" "\n0,25 0,18" commas "${commas}")
file(WRITE "${WORK}/myship/KORVENTAPSILUM.TSK" "${commas}")
run_program("${WORK}/myship" "\n")
string(FIND "${out}" "Vs = 15.00" vs)
string(FIND "${out}" "w, t =  .000,*****" wt)
string(FIND "${out}" "T = Rt / (1 - t) =    -27.000" thrust)
expect("decimal commas: ${out}" "status EQUAL 0 AND vs GREATER -1 AND wt GREATER -1 AND thrust GREATER -1")

# Elsewhere: an empty deck is created and the run stops with F6501.
run_program("${WORK}/elsewhere" "\n")
file(SIZE "${WORK}/elsewhere/KORVENTAPSILUM.TSK" size)
string(FIND "${err}" "F6501" f6501)
expect("elsewhere: ${status} ${err}" "status EQUAL 1 AND size EQUAL 0 AND f6501 GREATER -1")

# A reply of two or more characters is run as a command.
file(WRITE "${WORK}/myship/KORVENTAPSILUM.TSK" "${deck}")
run_program("${WORK}/myship" "quit\n")
string(FIND "${err}" "quit: not found" notFound)
expect("the reply quit: ${status} ${err}" "status EQUAL 0 AND notFound GREATER -1")
