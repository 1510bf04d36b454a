# What keeps a clean build and test run short on a small machine (CI runs both configurations
# on two cores with no compiler cache).

include(CheckLinkerFlag)

# The fastest linker installed: mold, then lld, else the compiler's own (tools/setup.sh installs
# mold). DRUVEL_LINKER picks one by hand; "default" keeps the compiler's.
set(DRUVEL_LINKER "" CACHE STRING "Linker passed to -fuse-ld= (empty: mold or lld if present)")
if(DRUVEL_LINKER STREQUAL "")
  foreach(linker mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} DRUVEL_HAS_LINKER_${linker})
    if(DRUVEL_HAS_LINKER_${linker})
      set(DRUVEL_LINKER ${linker} CACHE STRING "" FORCE)
      break()
    endif()
  endforeach()
endif()
if(DRUVEL_LINKER AND NOT DRUVEL_LINKER STREQUAL "default")
  add_link_options(-fuse-ld=${DRUVEL_LINKER})
endif()

# The slow tests and their own cost: CPU seconds (user + system) of one run alone, optimised and
# under the sanitizers, measured on this project's own machines (a program split into its cases,
# below, by its costliest case). CTest starts the costliest first (a fresh build folder has no
# timings of its own, and the slowest would otherwise start last and run alone at the end), and
# each test's time limit follows its own cost: ten times it, and never below CTest's usual
# 600 s. A machine loaded several times over still passes a working test; a hung one still
# stops.
set(DRUVEL_SLOW_TESTS
  # name                        optimised  sanitizers
  ui_demo_playthrough_test      175        200
  ui_demo_playthrough_dx_test   20         60
  ui_program_test               16         41
  rules_save_games_test         10         80
  world_save_slots_test         12         60
  rules_pathfinding_test        10         4
  tools_dv2_campaign_test       5          30
  tools_dv2_sounds_test         7          20
  render_draw_list_test         9          40
  tools_dv2_check_test          20         39
  ui_story_screens_test         10         35
  ui_frames_test                175        200
  ui_frames_dx_test             50         200)

# These programs hold several long cases: each case is a test of its own, so that CTest runs
# them side by side and each has the whole limit.
set(DRUVEL_SPLIT_TESTS ui_demo_playthrough_test ui_demo_playthrough_dx_test ui_program_test world_save_slots_test)

# druvel_test_cost(target cost_var timeout_var): the cost and the limit of a test program.
function(druvel_test_cost target cost_var timeout_var)
  set(cost 0)
  list(FIND DRUVEL_SLOW_TESTS ${target} at)
  if(at GREATER_EQUAL 0)
    if(DRUVEL_SANITIZE)
      math(EXPR at "${at} + 2")
    else()
      math(EXPR at "${at} + 1")
    endif()
    list(GET DRUVEL_SLOW_TESTS ${at} cost)
  endif()
  math(EXPR timeout "${cost} * 10")
  if(timeout LESS 600)
    set(timeout 600)
  endif()
  # Under Wine (the Windows build's tests) each program a test starts is a Wine process of its
  # own, seconds to start where Linux takes milliseconds, and the tools' tests start hundreds.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    math(EXPR timeout "${timeout} * 3")
  endif()
  set(${cost_var} ${cost} PARENT_SCOPE)
  set(${timeout_var} ${timeout} PARENT_SCOPE)
endfunction()
