# The GUI side of the build: one find_package for every Qt module that the
# window programs use, and the helpers that make a GUI target, the Qt Test
# executables and the screen tests. moc, rcc and uic run for GUI targets
# only (orvik_gui_target); the engine links no Qt module.
set(ORVIK_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
find_package(Qt5 5.15 REQUIRED COMPONENTS
  Core Gui Widgets Svg PrintSupport Network Sql Test Help Charts DataVisualization OpenGL
  X11Extras Xml Concurrent)
find_package(QScintilla REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

# The window programs and their tests are built in the plain build unless
# switched off (an engine-only tree builds faster); the sanitizer builds
# build the graphics library (the terminal programs link it) and skip the
# window programs that only the screen tests run. The AddressSanitizer build
# still builds the IDE's libraries, the orvik program and every Qt Test of
# the IDE and the graphics library, so that they run under the address, leak
# and undefined-behaviour checkers; the ThreadSanitizer build builds the
# IDE's libraries for the Qt Tests of the IDE's threads (ORVIK_TSAN_QT_AREAS)
# alone. ORVIK_IDE says whether the IDE is built at all.
option(ORVIK_GUI_PROGRAMS "Build the window programs and their tests" ON)
if(ORVIK_SANITIZE OR ORVIK_TSAN OR ORVIK_FUZZ)
  set(ORVIK_GUI_PROGRAMS OFF)
endif()
option(ORVIK_SANITIZE_IDE "Build the IDE and the Qt Tests in the AddressSanitizer build" ON)
option(ORVIK_TSAN_IDE "Build the IDE and its thread tests in the ThreadSanitizer build" ON)
if(ORVIK_GUI_PROGRAMS OR (ORVIK_SANITIZE AND ORVIK_SANITIZE_IDE AND NOT ORVIK_FUZZ)
   OR (ORVIK_TSAN AND ORVIK_TSAN_IDE))
  set(ORVIK_IDE ON)
else()
  set(ORVIK_IDE OFF)
endif()
# The IDE's test areas whose code hands work between threads (the engine
# thread and the debugger, the preview evaluator, the search and project
# scan threads, the import previews): the only Qt Tests of the
# ThreadSanitizer build.
set(ORVIK_TSAN_QT_AREAS engine debugger search projectview import)

# What the Qt Tests' environment adds: under LeakSanitizer, the suppressions
# of the one-time allocations of Qt and the system libraries under it. Qt is
# built without frame pointers, so the fast unwinder stops in its first frame
# and no suppression could tell its allocations from ours: the full unwinder
# records whole stacks. Under ThreadSanitizer, the suppressions of the thread
# tests and of Qt's own code (tests/tsan.supp and tests/tsan_qt.supp, made
# into one file, as the detector reads only one).
# A report of undefined behaviour shows where it happened; an allocation too
# large for the address checker fails as it does outside it (a picture
# export of an absurd size is refused, not ended). The checkers slow the
# programs down: their tests get three times the time.
set(ORVIK_QT_TEST_ENV "")
set(ORVIK_QT_TIMEOUT_SCALE 1)
if(ORVIK_SANITIZE)
  set(ORVIK_QT_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:fast_unwind_on_malloc=0:print_suppressions=0"
                        "UBSAN_OPTIONS=print_stacktrace=1" "ASAN_OPTIONS=allocator_may_return_null=1")
  set(ORVIK_QT_TIMEOUT_SCALE 3)
endif()
if(ORVIK_TSAN AND ORVIK_IDE)
  set(tsan_supp_parts ${CMAKE_SOURCE_DIR}/tests/tsan.supp ${CMAKE_SOURCE_DIR}/tests/tsan_qt.supp)
  set(tsan_supp "")
  foreach(part IN LISTS tsan_supp_parts)
    file(READ ${part} text)
    string(APPEND tsan_supp "${text}")
  endforeach()
  set(ORVIK_QT_TSAN_SUPPRESSIONS ${CMAKE_BINARY_DIR}/tsan_qt_tests.supp)
  file(CONFIGURE OUTPUT ${ORVIK_QT_TSAN_SUPPRESSIONS} CONTENT "${tsan_supp}" @ONLY)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tsan_supp_parts})
  set(ORVIK_QT_TEST_ENV "TSAN_OPTIONS=suppressions=${ORVIK_QT_TSAN_SUPPRESSIONS}:history_size=7")
  set(ORVIK_QT_TIMEOUT_SCALE 3)
endif()

# orvik_qt_test_env(TEST...): tests that start a program of ours on Qt's
# offscreen platform get what the Qt Tests' environment adds.
function(orvik_qt_test_env)
  if(ORVIK_QT_TEST_ENV)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT ${ORVIK_QT_TEST_ENV})
  endif()
endfunction()

# The Qt headers most GUI sources read, precompiled once per target.
set(ORVIK_QT_PCH
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QImage> <QtWidgets/QWidget> <QtWidgets/QApplication>
  <QtWidgets/QMainWindow>)

# orvik_gui_target(TARGET [NO_PCH] [PCH header...]) switches moc, rcc and uic
# on for a target and gives it a precompiled header of the Qt headers
# (ORVIK_QT_PCH unless PCH names others; none for a target of one source,
# where it would cost more than it saves).
function(orvik_gui_target target)
  cmake_parse_arguments(ARG "NO_PCH" "" "PCH" ${ARGN})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
  if(ARG_NO_PCH)
    return()
  endif()
  if(NOT ARG_PCH)
    set(ARG_PCH ${ORVIK_QT_PCH})
  endif()
  target_precompile_headers(${target} PRIVATE ${ARG_PCH})
  orvik_pch_ccache(${target})
endfunction()

# orvik_qt_tests(KIND AREA_DIR LIBS...) makes the Qt Test executable of one
# test area, tests/KIND/AREA/*_test.cpp, and registers each test function as
# the CTest test KIND.AREA.Class.function, and the whole program once as
# qt.whole.qt_KIND_AREA, run under QT_QPA_PLATFORM=offscreen.
# Each file declares its test classes with ORVIK_QT_TEST (tests/qt/qttest.h);
# the functions are listed by the executable itself after every build.
function(orvik_qt_tests kind area_dir)
  get_filename_component(area ${area_dir} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${area_dir}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  set(target qt_${kind}_${area})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE orvik_qttest_main ${ARGN})
  orvik_gui_target(${target} NO_PCH)
  target_precompile_headers(${target} REUSE_FROM qt_test_pch)
  orvik_pch_ccache(${target})
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${area})
  file(MAKE_DIRECTORY ${workdir})
  target_compile_definitions(${target} PRIVATE ORVIK_TEST_BINARY_DIR="${workdir}"
                                               ORVIK_TEST_SOURCE_DIR="${area_dir}")
  # The whole-program runs belong to the plain build. Under the address
  # checker a whole run takes minutes (the editor's three), so only the
  # teardown tests' program runs whole there, which makes and destroys every
  # IDE class in one process; the ThreadSanitizer build runs chosen
  # functions alone.
  if(ORVIK_TSAN OR (ORVIK_SANITIZE AND NOT target STREQUAL "qt_ide_teardown"))
    set(whole OFF)
  else()
    set(whole ON)
  endif()
  # The AddressSanitizer build runs a class a process (a program of the
  # whole IDE takes seconds to start and to check its memory at exit under
  # the checker) and leaves out the tests that tests/asan_left_out.txt names.
  if(ORVIK_SANITIZE)
    set(group ON)
    set(left_out ${CMAKE_SOURCE_DIR}/tests/asan_left_out.txt)
    set(apart ${CMAKE_SOURCE_DIR}/tests/asan_apart.txt)
  else()
    set(group OFF)
    set(left_out "")
    set(apart "")
  endif()
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DPREFIX=${kind}.${area} -DNAME=${target}
            -DWHOLE=${whole} -DGROUP=${group} -DLEFT_OUT=${left_out} -DAPART=${apart} -DTIMEOUT_SCALE=${ORVIK_QT_TIMEOUT_SCALE}
            "-DEXTRA_ENV=${ORVIK_QT_TEST_ENV}"
            -DWORKDIR=${workdir} -DOUT=${listing} -P ${ORVIK_CMAKE_DIR}/qt_test_list.cmake
    BYPRODUCTS ${listing} VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${listing}\")\n  include(\"${listing}\")\nelse()\n"
    "  add_test(${kind}.${area}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# orvik_screen_test(NAME COMMAND program args... [ENV VAR=VALUE...])
# orvik_screen_test(NAME SOURCES file.cpp... [LIBS library...] [ENV VAR=VALUE...])
# registers the screen test screens.NAME: the command (a script that uses the
# shell helpers, or the program built from SOURCES with the C++ helpers of
# tests/screens/lib/screentest.h) runs on an X server of its own (Xvfb,
# 1600x1000, 24 bits; tests/screens/lib/xvfb-test) with real key and mouse
# events sent by xdotool, and leaves its pictures in build/screens/. It sees
#   ORVIK_BIN_DIR       the programs (build/bin)
#   ORVIK_SCREENS_DIR   where its PNGs go (build/screens)
#   ORVIK_SCREEN_LIB    the shell helpers (tests/screens/lib/screen.sh)
#   ORVIK_SCREEN_REFS   the reference pictures (tests/screens/refs)
#   ORVIK_SCREEN_WORK   a scratch folder of its own
# and Mesa's software OpenGL, beside the ENV settings (ORVIK_SCREEN_DPI=N
# gives the screen N dots per inch).
# The sanitizer builds, which run without a screen, register none.
function(orvik_screen_test name)
  if(NOT ORVIK_GUI_PROGRAMS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "COMMAND;SOURCES;LIBS;ENV" ${ARGN})
  if(ARG_SOURCES)
    add_executable(screen_${name} ${ARG_SOURCES})
    target_link_libraries(screen_${name} PRIVATE orvik_screentest ${ARG_LIBS})
    orvik_gui_target(screen_${name} NO_PCH)
    set(ARG_COMMAND $<TARGET_FILE:screen_${name}>)
  endif()
  set(work ${CMAKE_BINARY_DIR}/tests/screens/work/${name})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME screens.${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/screens/lib/xvfb-test ${ARG_COMMAND}
    WORKING_DIRECTORY ${work})
  set(env "ORVIK_BIN_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY};ORVIK_SCREENS_DIR=${CMAKE_BINARY_DIR}/screens;ORVIK_SCREEN_LIB=${CMAKE_SOURCE_DIR}/tests/screens/lib/screen.sh;ORVIK_SCREEN_REFS=${CMAKE_SOURCE_DIR}/tests/screens/refs;ORVIK_SCREEN_WORK=${work};LIBGL_ALWAYS_SOFTWARE=1;QT_QPA_PLATFORM=xcb")
  list(APPEND env ${ARG_ENV})
  set_tests_properties(screens.${name} PROPERTIES LABELS screens TIMEOUT 120 ENVIRONMENT "${env}")
endfunction()

# orvik_no_qt_check(DIR): the code below DIR includes no Qt header. Every
# build checks the #include lines of its files (the build fails otherwise);
# the test build.DIR_no_qt checks what the compiler actually read for each of
# its objects and the include paths it was given.
function(orvik_no_qt_check dir)
  set(checker ${CMAKE_SOURCE_DIR}/scripts/check-no-qt)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*)
  set(stamp ${CMAKE_BINARY_DIR}/${dir}_no_qt.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${checker} sources ${CMAKE_SOURCE_DIR}/${dir}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${checker}
    COMMENT "Checking that ${dir}/ includes no Qt header" VERBATIM)
  add_custom_target(${dir}_no_qt ALL DEPENDS ${stamp})
  add_test(NAME build.${dir}_no_qt
    COMMAND ${checker} build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/${dir})
  set_tests_properties(build.${dir}_no_qt PROPERTIES LABELS build TIMEOUT 120)
endfunction()
