# Run after each build of a Qt Test executable: asks it for its test
# functions ("--list": one "Class.function" a line) and writes what CTest
# reads to register them (cmake/qt_test_register.cmake does it, each time
# CTest starts, so that a change of the left-out list needs no rebuild):
# the program, its prefix and its environment (EXTRA_ENV, NAME=value items,
# if given), and the functions. TIMEOUT_SCALE multiplies the time limits;
# WHOLE registers the whole program as qt.whole.NAME; GROUP registers a test
# a class instead of a test a function; LEFT_OUT names the file of the tests
# to leave out, APART the file of the classes that keep a test a function.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${EXTRA_ENV} ${EXE} --list
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --list failed: ${rc}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(functions "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*$")
    list(APPEND functions "${line}")
  endif()
endforeach()
if(NOT TIMEOUT_SCALE)
  set(TIMEOUT_SCALE 1)
endif()
foreach(flag WHOLE GROUP)
  if(${flag})
    set(${flag} ON)
  else()
    set(${flag} OFF)
  endif()
endforeach()
file(WRITE ${OUT}
  "set(ORVIK_QT_EXE [=[${EXE}]=])\n"
  "set(ORVIK_QT_PREFIX [=[${PREFIX}]=])\n"
  "set(ORVIK_QT_NAME [=[${NAME}]=])\n"
  "set(ORVIK_QT_WORKDIR [=[${WORKDIR}]=])\n"
  "set(ORVIK_QT_ENV [=[${EXTRA_ENV}]=])\n"
  "set(ORVIK_QT_TIMEOUT_SCALE ${TIMEOUT_SCALE})\n"
  "set(ORVIK_QT_WHOLE ${WHOLE})\n"
  "set(ORVIK_QT_GROUP ${GROUP})\n"
  "set(ORVIK_QT_LEFT_OUT [=[${LEFT_OUT}]=])\n"
  "set(ORVIK_QT_APART [=[${APART}]=])\n"
  "set(ORVIK_QT_FUNCTIONS [=[${functions}]=])\n"
  "include([=[${CMAKE_CURRENT_LIST_DIR}/qt_test_register.cmake]=])\n")
