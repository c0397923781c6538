# Run after each build of a Qt Test executable: asks it for its test
# functions ("--list": one "Class.function" a line) and writes the CTest
# file that registers each as PREFIX.Class.function, and the whole program
# as qt.whole.NAME (every class, each in a process of its own, every function
# of a class in one process: what a developer runs) when WHOLE is set, with
# EXTRA_ENV (NAME=value items, if given) added to the tests' environment and
# the time limits multiplied by TIMEOUT_SCALE.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${EXTRA_ENV} ${EXE} --list
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --list failed: ${rc}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
if(NOT TIMEOUT_SCALE)
  set(TIMEOUT_SCALE 1)
endif()
math(EXPR function_timeout "60 * ${TIMEOUT_SCALE}")
math(EXPR whole_timeout "300 * ${TIMEOUT_SCALE}")
set(content "")
set(env "")
if(EXTRA_ENV)
  set(env ";${EXTRA_ENV}")
endif()
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)$")
    continue()
  endif()
  set(test "${PREFIX}.${line}")
  string(APPEND content
    "add_test([=[${test}]=] [=[${EXE}]=] [=[${CMAKE_MATCH_1}]=] [=[${CMAKE_MATCH_2}]=])\n"
    "set_tests_properties([=[${test}]=] PROPERTIES LABELS qt TIMEOUT ${function_timeout} "
    "WORKING_DIRECTORY [=[${WORKDIR}]=] ENVIRONMENT [=[QT_QPA_PLATFORM=offscreen${env}]=])\n")
endforeach()
if(WHOLE)
  string(APPEND content
    "add_test([=[qt.whole.${NAME}]=] [=[${EXE}]=])\n"
    "set_tests_properties([=[qt.whole.${NAME}]=] PROPERTIES LABELS \"qt;whole\" TIMEOUT ${whole_timeout} "
    "WORKING_DIRECTORY [=[${WORKDIR}]=] ENVIRONMENT [=[QT_QPA_PLATFORM=offscreen${env}]=])\n")
endif()
file(WRITE ${OUT} "${content}")
