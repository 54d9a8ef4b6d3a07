# Checks the signing build settings when the build is configured: each of the
# ";"-separated trusted keys must be the strict base64 of a raw 32-byte
# Ed25519 public key (43 digits, the last one with its two low bits clear,
# then "="), listed once (the updater counts distinct keys, and strict base64
# gives each key one text), and the threshold a whole number from 1 to the
# number of keys.
function(updater_check_trusted_keys KEYS THRESHOLD)
  set(count 0)
  set(seen)
  foreach(key IN LISTS KEYS)
    if(key STREQUAL "")
      continue()
    endif()
    if(NOT key MATCHES "^[A-Za-z0-9+/][A-Za-z0-9+/][A-Za-z0-9+/]+[AEIMQUYcgkosw048]=$")
      message(FATAL_ERROR "UPDATER_TRUSTED_KEYS: \"${key}\" is not the base64 of a raw 32-byte Ed25519 public key")
    endif()
    string(LENGTH "${key}" length)
    if(NOT length EQUAL 44)
      message(FATAL_ERROR "UPDATER_TRUSTED_KEYS: \"${key}\" is not the base64 of a raw 32-byte Ed25519 public key")
    endif()
    list(FIND seen "${key}" earlier)
    if(NOT earlier EQUAL -1)
      message(FATAL_ERROR "UPDATER_TRUSTED_KEYS: \"${key}\" is listed twice; "
                          "the threshold counts distinct keys, so list each key once")
    endif()
    list(APPEND seen "${key}")
    math(EXPR count "${count} + 1")
  endforeach()
  if(NOT THRESHOLD MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "UPDATER_SIGNATURE_THRESHOLD: \"${THRESHOLD}\" is not a whole number from 1 up")
  endif()
  if(count GREATER 0 AND THRESHOLD GREATER count)
    message(FATAL_ERROR "UPDATER_SIGNATURE_THRESHOLD: ${THRESHOLD} is more than the ${count} trusted keys")
  endif()
endfunction()

# Sets OUT to a source of the program NAME's own build settings, trusting these
# keys (buildsettings/BuildSettings.h): a ";" cannot pass through a compile
# definition, and the program's other sources are then compiled once for all.
function(updater_build_settings_source NAME KEYS THRESHOLD OUT)
  updater_check_trusted_keys("${KEYS}" "${THRESHOLD}")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${NAME}-settings/BuildSettings.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT [=[
#include "buildsettings/BuildSettings.h"

const char* const Corvane::BuildSettings::kProgramTrustedKeys = "@KEYS@";
const std::size_t Corvane::BuildSettings::kProgramSignatureThreshold = @THRESHOLD@;
]=] @ONLY)
  set(${OUT} ${source} PARENT_SCOPE)
endfunction()

# An updater program (a window program on Windows) trusting these keys: the
# program's main (updater_main, compiled once) and its own build settings.
function(updater_add_program NAME KEYS THRESHOLD)
  updater_build_settings_source(${NAME} "${KEYS}" "${THRESHOLD}" settings)
  add_executable(${NAME} WIN32 ${settings})
  target_compile_options(${NAME} PRIVATE ${UPDATER_WARNINGS})
  target_link_libraries(${NAME} PRIVATE updater_main)
  if(WIN32)
    target_sources(${NAME} PRIVATE ${UPDATER_RESOURCE})
    set_source_files_properties(${UPDATER_RESOURCE} TARGET_DIRECTORY ${NAME}
                                PROPERTIES OBJECT_DEPENDS ${UPDATER_MANIFEST})
  endif()
endfunction()
