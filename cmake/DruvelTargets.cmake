# Source lists are gathered per folder so that a new module needs no edit here.

# druvel_glob(VAR dir...): the .cpp files directly inside each folder (not below). A file that
# calls the operating system comes in two, <name>_posix.cpp and <name>_windows.cpp, behind one
# header: only the one for the system built for is taken.
function(druvel_glob var)
  set(all "")
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  if(WIN32)
    list(FILTER all EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER all EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  list(SORT all)
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# The standard headers most of the game's files include, parsed once into a precompiled header
# that every file of the game, its programs and its tools starts from (a file still includes what
# it uses). Parsing them took more than half of Clang's time on most of the game's files, on
# Linux and for Windows alike. GCC (MinGW's too), whose optimiser then sees the standard headers'
# code as the game's own, warns falsely of bounds in the strings' inlined copies: a build with
# GCC parses them in each file.
set(DRUVEL_GAME_HEADERS <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <memory>
    <optional> <string> <string_view> <utility> <vector>)

# druvel_game_header(target [from]): the target's files start from the game's precompiled header,
# built by the target itself, or by `from` with the same options.
function(druvel_game_header target)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  if(ARGC GREATER 1)
    target_precompile_headers(${target} REUSE_FROM ${ARGV1})
  else()
    target_precompile_headers(${target} PRIVATE ${DRUVEL_GAME_HEADERS})
  endif()
endfunction()

# Test code is compiled without optimisation; the game code it drives keeps the configuration's.
# A test's own lines mostly run once, and optimising the assertion-heavy test sources took most
# of a clean build. The tests also share one precompiled header (GoogleTest and the standard
# headers they use), which every test source would otherwise parse again.
set(DRUVEL_TEST_HEADERS <gtest/gtest.h> <algorithm> <array> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <memory> <string> <vector>)

# These tests do heavy work in their own code (a literal reference pathfinder, every cut of every
# save file, sample-by-sample sound comparisons, pixel-by-pixel drawing comparisons, a player's
# search of the map for every click, every pixel of every screen against its frames): they keep
# the configuration's optimisation, and so cannot take the shared header built without it.
set(DRUVEL_OPTIMISED_TESTS rules_pathfinding_test rules_save_games_test tools_dv2_sounds_test
    render_creature_drawing_test ui_demo_playthrough_test ui_frames_test)

# These are played in both editions: one compile of the source, linked once with each edition;
# the second program is named <folder>_<module> with "_dx" before "_test".
set(DRUVEL_TESTS_IN_BOTH_EDITIONS ui_demo_playthrough_test ui_frames_test)

# The frames tests draw every screen at four sizes in both editions, a window of its own for
# each: the pictures come from the same drawing code on every system, and both Linux builds
# compare them. Under Wine each of those windows is a Wine window, which alone would take longer
# than the whole Windows stage may; the Windows build leaves them out.
set(DRUVEL_TESTS_NOT_ON_WINDOWS ui_frames_test)

# These link their own floor and the floors below it alone (with the main edition and the kit),
# never the game's higher floors: they fill the floor's seams with stand-ins of their own, and
# their link shows that the floor stands without what is above it. <folder>_<module>_test links
# druvel_<folder>, and of the shared helpers only those that stand on world/ (below).
set(DRUVEL_FLOOR_ALONE_TESTS rules_seams_test)
set(DRUVEL_FLOOR_ALONE_SUPPORT fake_clock log_lines scratch_folder)

# Under Wine the windows of all the tests running side by side share one display and one window
# server, and a window one test shows takes the focus from another's. The cases that read whether
# their own new window holds the focus are a test of their own there, <program>.focus, run with
# no other test beside it and, by its cost, before the rest. Pairs: program, the cases' filter.
set(DRUVEL_WINE_FOCUS_CASES
  kit_window_test "*/WindowKinds.CloseRequestAndFocusComeFromTheWindowsMessages/*"
  world_sound_test "Sounds.NothingPlaysWhileTheGameWindowIsInTheBackground")

# druvel_register_test(target [label...]): the CTest entry of a test program, with its labels.
function(druvel_register_test target)
  set(labels ${ARGN})
  druvel_test_cost(${target} cost timeout)
  # The sanitizer's runtime guesses the size of a library's thread-local block from the words
  # before it when the block starts 16 bytes into a page, and on a heap block of its own reads
  # garbage there: its leak check then crashes at exit, by the luck of where the block landed
  # (OpenGL's driver threads make such blocks). Leaving `__tls_get_addr` alone avoids the guess.
  # No one is at the screen to close an error box (kit/message_box.h), on any system.
  set(environment "SDL_VIDEODRIVER=${DRUVEL_TEST_VIDEO_DRIVER};SDL_AUDIODRIVER=dummy;DRUVEL_UNATTENDED=1;ASAN_OPTIONS=intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(target IN_LIST DRUVEL_SPLIT_TESTS)
    # The cases are listed when CTest runs, from the program itself. The environment is set by
    # a file of our own read after that list: the discovery would cut its list at the first ;.
    gtest_discover_tests(${target} TEST_PREFIX "${target}." EXTRA_ARGS --gtest_brief=1
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      TEST_LIST ${target}_cases PROPERTIES TIMEOUT ${timeout} COST ${cost} LABELS "${labels}")
    set(environment_file ${CMAKE_BINARY_DIR}/${target}_environment.cmake)
    # A program that lists no case (it failed to start, or its output was lost) fails a test of
    # its own name rather than leaving its cases out of the run unseen.
    file(WRITE ${environment_file}
      "if(${target}_cases)\n  set_tests_properties(\${${target}_cases} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
      "else()\n  add_test([==[${target}.lists_its_cases]==] [==[${CMAKE_COMMAND}]==] -E false)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
  else()
    set(filter "")
    list(FIND DRUVEL_WINE_FOCUS_CASES ${target} at)
    if(CMAKE_CROSSCOMPILING_EMULATOR AND at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET DRUVEL_WINE_FOCUS_CASES ${at} focus)
      add_test(NAME ${target}.focus COMMAND ${target} --gtest_brief=1 --gtest_filter=${focus})
      # A filter that no longer names a case (one renamed) runs nothing, and gtest calls that a pass.
      set_tests_properties(${target}.focus PROPERTIES
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TIMEOUT ${timeout} COST 1000000 RUN_SERIAL TRUE
        FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests" ENVIRONMENT "${environment}" LABELS "${labels}")
      set(filter --gtest_filter=-${focus})
    endif()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 ${filter})
    set_tests_properties(${target} PROPERTIES
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TIMEOUT ${timeout} COST ${cost} ENVIRONMENT "${environment}"
      LABELS "${labels}")
  endif()
endfunction()

# druvel_add_test(target edition objects... [LABELS label...]): one test program and its CTest
# entry.
function(druvel_add_test target edition)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LABELS")
  add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE druvel_test_support ${edition} GTest::gtest_main)
  druvel_register_test(${target} ${arg_LABELS})
endfunction()

# druvel_add_floor_alone_test(target floor source): a test of DRUVEL_FLOOR_ALONE_TESTS.
function(druvel_add_floor_alone_test target floor src)
  set(support ${DRUVEL_FLOOR_ALONE_SUPPORT})
  list(TRANSFORM support PREPEND ${CMAKE_SOURCE_DIR}/tests/support/)
  list(TRANSFORM support APPEND .cpp)
  add_executable(${target} ${src} ${support})
  target_link_libraries(${target} PRIVATE druvel_${floor} druvel_edition_main druvel_kit GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${target} PRIVATE -O0)
  druvel_register_test(${target})
endfunction()

# One test executable per module: tests/<folder>/<module>_test.cpp becomes
# <folder>_<module>_test. Shared test helpers live in tests/support/.
function(druvel_add_tests)
  druvel_glob(SUPPORT_SOURCES tests/support)
  # The private X server (tests/support/xvfb_posix.cpp) is the Linux build's. Where the tests
  # have no X server of their own (the Windows build, whose programs Wine shows on the display it
  # is given), the helpers take the stand-in that has none, and the player draws offscreen.
  if(NOT DRUVEL_X_SERVER_TESTS)
    list(REMOVE_ITEM SUPPORT_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/xvfb_posix.cpp)
    list(APPEND SUPPORT_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/no_x_server/xvfb.cpp)
  endif()
  add_library(druvel_test_support STATIC ${SUPPORT_SOURCES})
  # The helpers belong to no edition: each test executable links its edition after them. They
  # and the tests run on the whole kit, and some drive SDL themselves.
  target_link_libraries(druvel_test_support PUBLIC druvel_game druvel_kit GTest::gtest GTest::gmock
    PkgConfig::VORBISENC)
  target_include_directories(druvel_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(druvel_test_support PUBLIC
    DRUVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    DRUVEL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    DRUVEL_PROGRAM_SUFFIX="${CMAKE_EXECUTABLE_SUFFIX}")
  # The helpers build the shared header; every test compiled as they are reuses it.
  target_compile_options(druvel_test_support PRIVATE -O0)
  target_precompile_headers(druvel_test_support PRIVATE ${DRUVEL_TEST_HEADERS})

  file(GLOB test_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(dir ${test_dirs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(folder ${dir} NAME)
    if(folder STREQUAL "support" OR folder STREQUAL "desktop")
      continue()
    endif()
    # A test of what only one kind of system has (links and permissions on POSIX, devices and
    # the shell's folders on Windows) is <module>_posix_test.cpp or <module>_windows_test.cpp,
    # built for that system alone.
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    if(WIN32)
      list(FILTER sources EXCLUDE REGEX "_posix_test\\.cpp$")
    else()
      list(FILTER sources EXCLUDE REGEX "_windows_test\\.cpp$")
    endif()
    foreach(src ${sources})
      get_filename_component(module ${src} NAME_WE)
      set(target ${folder}_${module})
      if(WIN32 AND target IN_LIST DRUVEL_TESTS_NOT_ON_WINDOWS)
        continue()
      endif()
      # A test that photographs the X server itself (it includes the private server's header)
      # carries the label x_server; a build without such a server leaves it out.
      file(STRINGS ${src} photographs_x REGEX "^#include \"support/xvfb.h\"")
      set(labels "")
      if(photographs_x)
        if(NOT DRUVEL_X_SERVER_TESTS)
          continue()
        endif()
        set(labels x_server)
      endif()
      if(target IN_LIST DRUVEL_FLOOR_ALONE_TESTS)
        druvel_add_floor_alone_test(${target} ${folder} ${src})
        continue()
      endif()
      add_library(${target}_code OBJECT ${src})
      target_link_libraries(${target}_code PRIVATE druvel_test_support GTest::gtest)
      if(NOT target IN_LIST DRUVEL_OPTIMISED_TESTS)
        target_compile_options(${target}_code PRIVATE -O0)
        target_precompile_headers(${target}_code REUSE_FROM druvel_test_support)
      endif()
      if(folder STREQUAL "dx")
        # The DirectX edition's own answers: these tests link its edition, not the main one.
        druvel_add_test(${target} druvel_dx_edition $<TARGET_OBJECTS:${target}_code> LABELS ${labels})
      else()
        druvel_add_test(${target} druvel_main_edition $<TARGET_OBJECTS:${target}_code> LABELS ${labels})
      endif()
      if(target IN_LIST DRUVEL_TESTS_IN_BOTH_EDITIONS)
        string(REGEX REPLACE "_test$" "_dx_test" dx_target ${target})
        druvel_add_test(${dx_target} druvel_dx_edition $<TARGET_OBJECTS:${target}_code> LABELS ${labels})
      endif()
    endforeach()
  endforeach()
endfunction()

# The programs as a player's desktop starts them (tests/desktop/): the Windows programs under Wine
# and the player's downloads unpacked into fresh folders, each on a private X server whose own
# keyboard and mouse drive them. These are Linux programs that start Wine and the downloads'
# start script: the Linux build makes them (druvel_add_desktop_test_programs), and the Windows
# build, told where they are (DRUVEL_HOST_BUILD), runs them among its own tests
# (druvel_register_desktop_tests), since what they start is its programs and the downloads
# tools/package.sh makes from them. Each case of the list is a test of its own, so that CTest
# runs them side by side: the program's name, then its cases as GoogleTest filters.
set(DRUVEL_DESKTOP_TESTS
  "desktop_wine_programs_test:main=*/main:dx=*/dx"
  "desktop_downloads_test:contents=Downloads.*:windows_main=*/UnpackedDownload.*/windows_main:windows_dx=*/UnpackedDownload.*/windows_dx:linux_main=*/UnpackedDownload.*/linux_main:linux_dx=*/UnpackedDownload.*/linux_dx:elsewhere_windows_main=*/DownloadStartedElsewhere.*/windows_main:elsewhere_windows_dx=*/DownloadStartedElsewhere.*/windows_dx:elsewhere_linux_main=*/DownloadStartedElsewhere.*/linux_main:elsewhere_linux_dx=*/DownloadStartedElsewhere.*/linux_dx")

function(druvel_add_desktop_test_programs)
  # The programs' shared helpers, compiled once for all of them.
  add_library(desktop_programs_code OBJECT ${CMAKE_SOURCE_DIR}/tests/desktop/desktop_programs.cpp)
  target_link_libraries(desktop_programs_code PRIVATE druvel_test_support druvel_main_edition)
  set(targets desktop_programs_code)
  foreach(entry ${DRUVEL_DESKTOP_TESTS})
    string(REPLACE ":" ";" fields "${entry}")
    list(GET fields 0 target)
    string(REGEX REPLACE "^desktop_" "" module ${target})
    add_executable(${target} ${CMAKE_SOURCE_DIR}/tests/desktop/${module}.cpp $<TARGET_OBJECTS:desktop_programs_code>)
    target_link_libraries(${target} PRIVATE druvel_test_support druvel_main_edition X11::Xtst GTest::gtest_main)
    list(APPEND targets ${target})
  endforeach()
  foreach(target ${targets})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/desktop)
    target_compile_options(${target} PRIVATE -O0)
    target_precompile_headers(${target} REUSE_FROM druvel_test_support)
  endforeach()
endfunction()

function(druvel_register_desktop_tests host_build)
  set(environment "DRUVEL_WINDOWS_BUILD=${CMAKE_BINARY_DIR};DRUVEL_PACKAGES_DIR=${DRUVEL_PACKAGES_DIR};DRUVEL_VERSION=${PROJECT_VERSION};DRUVEL_WINDOWS_DEPS=${DRUVEL_WINDOWS_DEPS}")
  foreach(entry ${DRUVEL_DESKTOP_TESTS})
    string(REPLACE ":" ";" fields "${entry}")
    list(POP_FRONT fields target)
    foreach(case ${fields})
      string(REPLACE "=" ";" name_and_filter "${case}")
      list(GET name_and_filter 0 name)
      list(GET name_and_filter 1 filter)
      add_test(NAME ${target}.${name} COMMAND ${host_build}/${target} --gtest_brief=1 --gtest_filter=${filter})
      # A first start under Wine makes its prefix, and a download is unpacked before it starts:
      # these are the slowest of the Windows build's tests, and start first.
      set_tests_properties(${target}.${name} PROPERTIES
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TIMEOUT 900 COST 120 LABELS desktop ENVIRONMENT "${environment}")
    endforeach()
  endforeach()
endfunction()
