# Read by CTest (through each Qt Test program's listing) when it starts:
# registers the program's test functions, each as PREFIX.Class.function,
# or, with ORVIK_QT_GROUP, each class as PREFIX.Class (its functions in one
# process: the sanitizer builds, whose programs take seconds to start and to
# check their memory at exit); and the whole program as qt.whole.NAME with
# ORVIK_QT_WHOLE (every class in a process of its own, every function of a
# class in one process: what a developer runs). A test whose name
# (PREFIX.Class.function, or qt.whole.NAME) matches a line of the file
# ORVIK_QT_LEFT_OUT is left out; a class test then runs the class's other
# functions. A class whose name (PREFIX.Class) matches a line of the file
# ORVIK_QT_APART keeps a test a function under ORVIK_QT_GROUP. The lines
# are regular expressions; '#' starts a comment line.
function(_orvik_qt_patterns file out)
  set(patterns "")
  if(file AND EXISTS "${file}")
    file(STRINGS "${file}" lines)
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(line AND NOT line MATCHES "^#")
        list(APPEND patterns "${line}")
      endif()
    endforeach()
  endif()
  set(${out} "${patterns}" PARENT_SCOPE)
endfunction()
_orvik_qt_patterns("${ORVIK_QT_LEFT_OUT}" _orvik_left_out)
_orvik_qt_patterns("${ORVIK_QT_APART}" _orvik_apart)

function(_orvik_qt_matches name patterns out)
  foreach(pattern IN LISTS ${patterns})
    if(name MATCHES "${pattern}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()


function(_orvik_qt_add name timeout labels)
  add_test(${name} ${ORVIK_QT_EXE} ${ARGN})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(ORVIK_QT_ENV)
    list(APPEND env ${ORVIK_QT_ENV})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
                       WORKING_DIRECTORY "${ORVIK_QT_WORKDIR}" ENVIRONMENT "${env}")
endfunction()

math(EXPR _orvik_function_timeout "60 * ${ORVIK_QT_TIMEOUT_SCALE}")
math(EXPR _orvik_whole_timeout "300 * ${ORVIK_QT_TIMEOUT_SCALE}")

# The classes in the order the program lists them, each with its functions
# that are not left out.
set(_orvik_classes "")
foreach(_orvik_entry IN LISTS ORVIK_QT_FUNCTIONS)
  string(REGEX MATCH "^([^.]+)\\.(.+)$" _orvik_m "${_orvik_entry}")
  set(_orvik_class "${CMAKE_MATCH_1}")
  set(_orvik_function "${CMAKE_MATCH_2}")
  list(FIND _orvik_classes "${_orvik_class}" _orvik_at)
  if(_orvik_at EQUAL -1)
    list(APPEND _orvik_classes "${_orvik_class}")
    set(_orvik_kept_${_orvik_class} "")
    set(_orvik_count_${_orvik_class} 0)
  endif()
  math(EXPR _orvik_count_${_orvik_class} "${_orvik_count_${_orvik_class}} + 1")
  set(_orvik_test "${ORVIK_QT_PREFIX}.${_orvik_entry}")
  _orvik_qt_matches("${_orvik_test}" _orvik_left_out _orvik_out)
  if(_orvik_out)
    continue()
  endif()
  set(_orvik_by_class FALSE)
  if(ORVIK_QT_GROUP)
    _orvik_qt_matches("${ORVIK_QT_PREFIX}.${_orvik_class}" _orvik_apart _orvik_apart_class)
    if(NOT _orvik_apart_class)
      set(_orvik_by_class TRUE)
    endif()
  endif()
  if(_orvik_by_class)
    list(APPEND _orvik_kept_${_orvik_class} "${_orvik_function}")
  else()
    _orvik_qt_add("${_orvik_test}" ${_orvik_function_timeout} qt ${_orvik_class} ${_orvik_function})
  endif()
endforeach()

if(ORVIK_QT_GROUP)
  foreach(_orvik_class IN LISTS _orvik_classes)
    list(LENGTH _orvik_kept_${_orvik_class} _orvik_n)
    if(_orvik_n EQUAL 0)
      continue()
    endif()
    # A class's functions share its time: a minute each under the scale,
    # at least the whole program's limit.
    math(EXPR _orvik_timeout "${_orvik_function_timeout} * ${_orvik_n}")
    if(_orvik_timeout LESS _orvik_whole_timeout)
      set(_orvik_timeout ${_orvik_whole_timeout})
    endif()
    if(_orvik_n EQUAL _orvik_count_${_orvik_class})
      _orvik_qt_add("${ORVIK_QT_PREFIX}.${_orvik_class}" ${_orvik_timeout} qt ${_orvik_class})
    else()
      _orvik_qt_add("${ORVIK_QT_PREFIX}.${_orvik_class}" ${_orvik_timeout} qt ${_orvik_class}
                    ${_orvik_kept_${_orvik_class}})
    endif()
  endforeach()
endif()

if(ORVIK_QT_WHOLE)
  _orvik_qt_matches("qt.whole.${ORVIK_QT_NAME}" _orvik_left_out _orvik_out)
  if(NOT _orvik_out)
    _orvik_qt_add("qt.whole.${ORVIK_QT_NAME}" ${_orvik_whole_timeout} "qt;whole")
  endif()
endif()
