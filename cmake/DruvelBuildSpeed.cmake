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

# CTest starts the costliest tests first once it has timed a run, but a fresh build folder has
# no timings, and the slowest programs would otherwise start last and run alone at the end.
# These run for tens of seconds (minutes under the sanitizers): start them first.
function(druvel_start_slow_tests_first)
  set(slow rules_save_games_test tools_dv2_campaign_test rules_pathfinding_test
      tools_dv2_sounds_test render_draw_list_test ui_program_test ui_demo_playthrough_test
      ui_demo_playthrough_dx_test)
  foreach(name ${slow})
    if(TEST ${name})
      set_tests_properties(${name} PROPERTIES COST 1000)
    endif()
  endforeach()
endfunction()
