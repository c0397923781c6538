# Configures the links fixture (this folder) in WORK, runs the layer check
# on the links it writes against TOP and fails unless the check refuses
# exactly the faults the fixture holds.
#   cmake -DSOURCE=repo -DWORK=dir -DCHECK=check-layers -DTOP=top -DGENERATOR=g -P check.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK} -G ${GENERATOR}
                        -DORVIK_SOURCE_DIR=${SOURCE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The links fixture does not configure:\n${out}")
endif()
execute_process(COMMAND ${CHECK} --links ${WORK}/links.txt ${TOP}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(READ ${WORK}/links.txt written)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "The check ended with ${rc}, not 1:\n${out}\nThe links:\n${written}")
endif()
set(expected
  "lib_low: low (layer 1) links lib_high (layer 2)"
  "lib_side: side (layer 1) links lib_low (layer 1)"
  "qt_low: links lib_all, the library of the whole of top/, from low (layer 1)"
  "qt_none: stands on none, no room of top/README.md")
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check did not say \"${line}\":\n${out}\nThe links:\n${written}")
  endif()
endforeach()
# Those four, and the check's last line, and no more: qt_high links as it should.
string(REGEX MATCHALL "\n" lines "${out}")
list(LENGTH lines count)
if(NOT count EQUAL 5)
  message(FATAL_ERROR "The check said more than the fixture's faults:\n${out}")
endif()
message(STATUS "The check refuses each of the fixture's links:\n${out}")
