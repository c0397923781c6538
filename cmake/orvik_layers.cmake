# orvik_layer_links(OUTPUT FILE PREFIX P WHOLE W ROOMS room... TESTS room:target...)
# writes what the libraries of a folder's rooms and the test programs that
# stand on them link, for `scripts/check-layers --links FILE TOP`: the
# library of each room is P + room, W is the library of the whole folder,
# and each TESTS item names the room a test program stands on; a program of
# the room "none" stands on no room and is written only when it links a
# library of the folder all the same, which the check refuses. A target
# that does not exist is left out (a missing room library is the check's to
# report). What a target links counts with what the libraries it links that
# are neither a room's nor the whole's link in turn, so that a helper
# library in between hides no link; a room's library and the whole are
# named, not followed, since their own lines are checked. The file is
# written once the whole project is configured, when every target that a
# program links is known.
function(orvik_layer_links)
  set(args "")
  foreach(arg IN LISTS ARGN)
    string(APPEND args " [==[${arg}]==]")
  endforeach()
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [==[${CMAKE_SOURCE_DIR}]==] CALL _orvik_layer_links ${args})")
endfunction()

function(_orvik_layer_links)
  cmake_parse_arguments(ARG "" "OUTPUT;PREFIX;WHOLE" "ROOMS;TESTS" ${ARGN})
  set(text "prefix ${ARG_PREFIX}\nwhole ${ARG_WHOLE}\n")
  foreach(room IN LISTS ARG_ROOMS)
    if(TARGET ${ARG_PREFIX}${room})
      _orvik_layer_names(${ARG_PREFIX}${room} "${ARG_PREFIX}" "${ARG_WHOLE}" names)
      string(APPEND text "library ${room} ${ARG_PREFIX}${room} ${names}\n")
    endif()
  endforeach()
  foreach(item IN LISTS ARG_TESTS)
    string(REPLACE ":" ";" item "${item}")
    list(GET item 0 room)
    list(GET item 1 target)
    if(TARGET ${target})
      _orvik_layer_names(${target} "${ARG_PREFIX}" "${ARG_WHOLE}" names)
      if(room STREQUAL "none" AND names STREQUAL "")
        continue()
      endif()
      string(APPEND text "tests ${room} ${target} ${names}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${ARG_OUTPUT} CONTENT "${text}" @ONLY)
endfunction()

# The libraries of rooms (named PREFIX...) and the whole library that
# target links, directly or through other libraries of the build, as one
# line of names.
function(_orvik_layer_names target prefix whole out)
  set(names)
  set(seen ${target})
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${current} ${property})
      if(value)
        list(APPEND links ${value})
      endif()
    endforeach()
    # Generator expressions ($<LINK_ONLY:x>, $<TARGET_OBJECTS:x>) and the
    # markers of links made in other folders leave the names in them.
    string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" words "${links}")
    foreach(word IN LISTS words)
      if(NOT TARGET ${word} OR word IN_LIST seen)
        continue()
      endif()
      get_target_property(aliased ${word} ALIASED_TARGET)
      if(aliased)
        set(word ${aliased})
      endif()
      get_target_property(imported ${word} IMPORTED)
      if(imported OR word IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${word})
      string(FIND "${word}" "${prefix}" at)
      if(word STREQUAL whole OR at EQUAL 0)
        list(APPEND names ${word})
      else()
        list(APPEND pending ${word})
      endif()
    endforeach()
  endwhile()
  list(JOIN names " " names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
