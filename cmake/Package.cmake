# The engine as a maker's product links it: `cmake --install build --component
# engine --prefix DIR` installs the static libraries, the public headers and
# the CMake package CorvaneUpdateManager, whose target Corvane::UpdateManager
# brings the rest.
include(CMakePackageConfigHelpers)

set(UPDATER_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/CorvaneUpdateManager)

# The warnings target goes too: the static libraries name it among their
# link-only dependencies, though it adds nothing to a product's build.
install(TARGETS updatemanager common platform updater_warnings EXPORT CorvaneUpdateManagerTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT engine)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/updatemanager/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT engine)
install(EXPORT CorvaneUpdateManagerTargets NAMESPACE Corvane:: DESTINATION ${UPDATER_PACKAGE_DIR}
        COMPONENT engine)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/CorvaneUpdateManagerConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/CorvaneUpdateManagerConfig.cmake INSTALL_DESTINATION ${UPDATER_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/CorvaneUpdateManagerConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/CorvaneUpdateManagerConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/CorvaneUpdateManagerConfigVersion.cmake
        DESTINATION ${UPDATER_PACKAGE_DIR} COMPONENT engine)
