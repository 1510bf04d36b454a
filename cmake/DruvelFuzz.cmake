# The loaders' fuzz targets (fuzz/<name>_target.cpp). Each target is linked twice over the same
# object code: as a replay program (fuzz_replay_<name>: its seeds and the kept reproducers of
# fuzz/reproducers/<name>/ through the entry point, run by CTest in the ordinary builds), and
# with the fuzz option as a libFuzzer program (fuzz_<name>, run by tools/fuzz.sh).

function(druvel_add_fuzz_targets)
  # The environment's calls of this system, as the tests take them (tests/support/).
  if(WIN32)
    set(system environment_windows)
  else()
    set(system environment_posix)
  endif()
  # The picture and sound targets start from files the test writers make, in a scratch folder:
  # the tests' own helpers, taken from the tests' library where the tests are built, so that each
  # is compiled once.
  if(TARGET druvel_test_support)
    add_library(druvel_fuzz_support STATIC ${CMAKE_SOURCE_DIR}/fuzz/fuzz_support.cpp)
    target_link_libraries(druvel_fuzz_support PUBLIC druvel_test_support)
  else()
    set(helpers image_files sound_files scratch_folder environment_common ${system})
    list(TRANSFORM helpers PREPEND ${CMAKE_SOURCE_DIR}/tests/support/)
    list(TRANSFORM helpers APPEND .cpp)
    add_library(druvel_fuzz_support STATIC ${CMAKE_SOURCE_DIR}/fuzz/fuzz_support.cpp ${helpers})
  endif()
  target_link_libraries(druvel_fuzz_support PUBLIC druvel_main_edition PkgConfig::VORBISENC)
  target_include_directories(druvel_fuzz_support PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(druvel_fuzz_support PUBLIC
    DRUVEL_DEMO_DATA_DIR="${DEMO_DATA_DIR}" DRUVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(druvel_fuzz_support demo_data)
  if(DRUVEL_FUZZ)
    # The harness itself is not what is fuzzed: its coverage would only steer the fuzzer toward
    # the digest's and the file writer's own branches, and slow them.
    set_source_files_properties(${CMAKE_SOURCE_DIR}/fuzz/fuzz_support.cpp PROPERTIES
      COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
  endif()

  add_library(druvel_fuzz_replay OBJECT ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(druvel_fuzz_replay PRIVATE druvel_fuzz_support)

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_target.cpp)
  list(SORT sources)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "_target$" "" name ${stem})
    set(objects $<TARGET_OBJECTS:fuzz_${name}_code>)
    add_library(fuzz_${name}_code OBJECT ${src})
    target_link_libraries(fuzz_${name}_code PRIVATE druvel_fuzz_support)
    if(name STREQUAL "campaign_json")
      # The campaign builder's own code, its main renamed (the tools in CMakeLists.txt).
      list(APPEND objects $<TARGET_OBJECTS:dv2_campaign_code>)
    endif()

    add_executable(fuzz_replay_${name} ${objects} $<TARGET_OBJECTS:druvel_fuzz_replay>)
    target_link_libraries(fuzz_replay_${name} PRIVATE druvel_fuzz_support)
    if(DRUVEL_TESTS)
      add_test(NAME fuzz_replay_${name}
        COMMAND fuzz_replay_${name} ${CMAKE_SOURCE_DIR}/fuzz/reproducers/${name})
      set_tests_properties(fuzz_replay_${name} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "SDL_VIDEODRIVER=${DRUVEL_TEST_VIDEO_DRIVER};SDL_AUDIODRIVER=dummy;DRUVEL_UNATTENDED=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()

    if(DRUVEL_FUZZ)
      add_executable(fuzz_${name} ${objects})
      target_link_libraries(fuzz_${name} PRIVATE druvel_fuzz_support)
      target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    endif()
  endforeach()
endfunction()
