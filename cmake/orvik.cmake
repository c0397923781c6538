# Helpers shared by the CMake files of the tree.

# orvik_sources(VAR DIR...) collects the C and C++ sources below each DIR
# (tests excluded); new files are picked up at the next build.
function(orvik_sources var)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS
         ${dir}/*.cpp ${dir}/*.cc ${dir}/*.c)
    list(APPEND found ${s})
  endforeach()
  list(FILTER found EXCLUDE REGEX "_test\\.cpp$")
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# ccache caches a compilation that uses a precompiled header only when told
# that the header's macros and time stamps may be ignored; gcc also has to
# name the header in its preprocessed output. orvik_pch_ccache(TARGET) makes
# a target that uses a precompiled header cacheable.
function(orvik_pch_ccache target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()
