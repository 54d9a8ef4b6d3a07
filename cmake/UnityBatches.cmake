# Our own C++ sources compiled a batch at a time, like CMake's unity builds,
# but each batch includes its sources by their path in the target's folder
# ("src/X.cpp", found through that folder given to the batch as an include
# folder; a target sees no more than its own folder), not by an absolute
# path: the batch files are then the same in every clone, and ccache (its base folder the checkout) finds the objects
# another clone compiled without preprocessing them again. The batches are
# made once every target has all its sources: at the end of the configure
# step (cmake_language(DEFER)), for each target whose UNITY_BUILD is on.

# Batches of CMAKE_UNITY_BUILD_BATCH_SIZE sources in their order in the
# target, as CMake's own unity builds group them.
function(updater_batch_target target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batched)
  set(kept)
  foreach(source IN LISTS sources)
    get_filename_component(full "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    file(RELATIVE_PATH in_target "${source_dir}" "${full}")
    get_source_file_property(skip "${full}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    string(FIND "${full}/" "${PROJECT_BINARY_DIR}/" in_build)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.cpp$" OR in_target MATCHES "^\\.\\./"
       OR in_build EQUAL 0 OR skip)
      list(APPEND kept "${source}")
    else()
      list(APPEND batched "${in_target}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(batch_dir "${binary_dir}/CMakeFiles/${target}.dir/Batches")
  set(index 0)
  set(batch_files)
  while(batched)
    set(content "/* sources of ${target}, compiled as one (cmake/UnityBatches.cmake) */\n")
    foreach(i RANGE 1 ${CMAKE_UNITY_BUILD_BATCH_SIZE})
      if(NOT batched)
        break()
      endif()
      list(POP_FRONT batched source)
      string(APPEND content "#include \"${source}\"\n")
    endforeach()
    set(batch "${batch_dir}/batch_${index}.cxx")
    file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}")
    list(APPEND batch_files "${batch}")
    math(EXPR index "${index} + 1")
  endwhile()
  set_source_files_properties(${batch_files} TARGET_DIRECTORY ${target}
      PROPERTIES INCLUDE_DIRECTORIES "${source_dir}")
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batch_files})
endfunction()

# Every target of this folder and the folders below it.
function(updater_batch_targets_below dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity AND NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
      updater_batch_target(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    updater_batch_targets_below("${subdir}")
  endforeach()
endfunction()

function(updater_batch_all_targets)
  updater_batch_targets_below("${PROJECT_SOURCE_DIR}")
endfunction()

if(UPDATER_UNITY_BUILD)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL updater_batch_all_targets)
endif()
