# The SDK archive of a Windows build: what `cmake --install` puts in place (TermlinkInstall.cmake),
# binaries stripped, in termlink-<version>-win32.zip (win64 for the 64-bit build) with a
# SHA-256 file beside it, in the build folder.
#   cmake --build --preset win --target package    (or: cmake --workflow --preset win-sdk)
if(NOT WIN32)
  return()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_SYSTEM_NAME win64)
endif()
set(CPACK_PACKAGE_NAME termlink)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_GENERATOR ZIP)
# The DLL is stripped already (its debug information stays in the build folder, in
# termlink.dll.debug); this strips the tool as well.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
