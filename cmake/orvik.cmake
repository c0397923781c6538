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
