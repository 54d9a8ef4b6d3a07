# What a maker ships: updater-win64.zip, with updater.exe and updatectl.exe,
# linked statically, which need nothing beside them; their licence, the
# notices of the parts linked into them and where their sources come from go
# with them. Made again whenever either program is (every build of all
# targets, or the target updater_package); the shipped copies have no symbol
# tables (the ones in bin/ keep them).
set(UPDATER_PACKAGE_DIR ${CMAKE_BINARY_DIR}/updater-win64)
set(UPDATER_PACKAGE ${CMAKE_BINARY_DIR}/updater-win64.zip)
file(MAKE_DIRECTORY ${UPDATER_PACKAGE_DIR})
add_custom_command(OUTPUT ${UPDATER_PACKAGE}
    COMMAND ${CMAKE_STRIP} -o ${UPDATER_PACKAGE_DIR}/updater.exe $<TARGET_FILE:updater>
    COMMAND ${CMAKE_STRIP} -o ${UPDATER_PACKAGE_DIR}/updatectl.exe $<TARGET_FILE:updatectl>
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${UPDATER_PACKAGE_DIR}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -DOUT=${UPDATER_PACKAGE_DIR}/third-party
            -P ${PROJECT_SOURCE_DIR}/cmake/ThirdPartyNotices.cmake
    COMMAND ${CMAKE_COMMAND} -E tar cf ${UPDATER_PACKAGE} --format=zip
            updater.exe updatectl.exe LICENSE.txt third-party
    DEPENDS updater updatectl ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/ThirdPartyNotices.cmake
    WORKING_DIRECTORY ${UPDATER_PACKAGE_DIR}
    COMMENT "Packing updater-win64.zip"
    VERBATIM)
add_custom_target(updater_package ALL DEPENDS ${UPDATER_PACKAGE})
