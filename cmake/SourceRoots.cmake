# Puts top-level folders of the source tree on a target's include path, and
# nothing else of the tree: a folder of links under the build folder, so that
# "common/CLog.h" is found and "updatemanager/src/..." is not.
function(updater_source_roots TARGET SCOPE)
  set(dir ${CMAKE_BINARY_DIR}/source-roots/${TARGET})
  file(MAKE_DIRECTORY ${dir})
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${dir}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${TARGET} ${SCOPE} $<BUILD_INTERFACE:${dir}>)
endfunction()
