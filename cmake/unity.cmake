# Unity builds: each target compiles its sources sixteen to a file. The
# sources of one folder include the same headers of the runtime, nlohmann json
# and gtest, and parsing them and instantiating the same templates again for
# every file was about half of each build.
option(SUNTAN_UNITY "Compile each target's sources sixteen to a file" ON)
set(CMAKE_UNITY_BUILD ${SUNTAN_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

# Files that give file-local helpers the names their neighbours use, keep
# file-local types in members, or open a namespace that hides ::testing:
# alone they compile as before. Named without their folder, so that a file
# keeps its place here when it moves.
set(SUNTAN_UNITY_ALONE
  game_checks.cpp canvas_finish.cpp content.cpp meshopt_views.cpp desktop_driver.cpp uv_handler.cpp
  program_outputs_test.cpp session_test.cpp tutorials_test.cpp scene_test.cpp ui_test.cpp
  paint_test.cpp camera_test.cpp time_text_test.cpp timer_models_test.cpp)

function(suntan_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    suntan_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(suntan_unity_exclusions)
  if(NOT SUNTAN_UNITY)
    return()
  endif()
  suntan_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      get_filename_component(name ${source} NAME)
      if(NOT IS_ABSOLUTE ${source})
        set(source ${dir}/${source})
      endif()
      if(name IN_LIST SUNTAN_UNITY_ALONE)
        set_source_files_properties(${source} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
