# Every dependency comes from Debian's packages (see scripts/install-dependencies.sh);
# for Windows, from Debian's source packages of the same versions, built by
# scripts/windows/build-dependencies.sh into UPDATER_WIN64_DEPS.
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Poco 1.11 REQUIRED COMPONENTS Foundation Net NetSSL Crypto Util Zip)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem)
find_package(GTest REQUIRED)

if(WIN32)
  # A static Poco starts the Windows sockets (WSAStartup) from a static object
  # in the file of initializeNetwork(), which nothing references: pull it in.
  set_property(TARGET Poco::Net APPEND PROPERTY
      INTERFACE_LINK_OPTIONS "LINKER:--undefined=_ZN4Poco3Net17initializeNetworkEv")
endif()
