# Source lists are gathered per folder so that a new module needs no edit here.

# druvel_glob(VAR dir...): the .cpp files directly inside each folder (not below).
function(druvel_glob var)
  set(all "")
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  list(SORT all)
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# One test executable per module: tests/<folder>/<module>_test.cpp becomes
# <folder>_<module>_test. Shared test helpers live in tests/support/.
function(druvel_add_tests)
  druvel_glob(SUPPORT_SOURCES tests/support)
  add_library(druvel_test_support STATIC ${SUPPORT_SOURCES})
  # The helpers belong to no edition: each test executable links its edition after them.
  target_link_libraries(druvel_test_support PUBLIC druvel_game GTest::gtest GTest::gmock
    PkgConfig::VORBISENC)
  target_include_directories(druvel_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(druvel_test_support PUBLIC
    DRUVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    DRUVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")

  file(GLOB test_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(dir ${test_dirs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(folder ${dir} NAME)
    if(folder STREQUAL "support")
      continue()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    foreach(src ${sources})
      get_filename_component(module ${src} NAME_WE)
      set(target ${folder}_${module})
      add_executable(${target} ${src})
      if(folder STREQUAL "dx")
        # The DirectX edition's own answers: these tests link its edition, not the main one.
        target_link_libraries(${target} PRIVATE druvel_test_support druvel_dx_edition GTest::gtest_main)
      else()
        target_link_libraries(${target} PRIVATE druvel_test_support druvel_main_edition GTest::gtest_main)
      endif()
      add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
      set_tests_properties(${target} PROPERTIES
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        TIMEOUT 600
        ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endforeach()
  endforeach()
endfunction()
