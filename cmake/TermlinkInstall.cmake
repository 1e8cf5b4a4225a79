# What `cmake --install` puts in place: the files a program that uses termlink needs.
#
#   include/              termlink.h, termlink_legacy.h
#   lib/                  Linux: libtermlink.so.0.1.0, libtermlink.so.0 (its soname),
#                         libtermlink.so (for -ltermlink) and termlink.so (the earlier name)
#                         Windows: libtermlink.dll.a (MinGW), termlink.lib (Microsoft's linker),
#                         termlink.def (the export list)
#   bin/                  termlink (the command-line tool); Windows: termlink.dll
#   lib/pkgconfig/        termlink.pc
#   lib/cmake/termlink/   find_package(termlink): the imported target termlink::termlink
#   share/doc/termlink/   using the library from a program, the command-line tool
#
# The arm build installs the terminal image, share/termlink/widgetdemo.bin and .elf.
include(GNUInstallDirs)

if(TERMLINK_TARGET_ARM)
  install(FILES ${CMAKE_BINARY_DIR}/terminal_app/widgetdemo.bin $<TARGET_FILE:widgetdemo>
          DESTINATION ${CMAKE_INSTALL_DATADIR}/termlink)
  return()
endif()

include(CMakePackageConfigHelpers)
set(termlink_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/termlink)

install(TARGETS termlink EXPORT termlinkTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/termlink.h ${PROJECT_SOURCE_DIR}/include/termlink_legacy.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS termlink_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/using-termlink.md ${PROJECT_SOURCE_DIR}/docs/cli.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(WIN32)
  # The archive import library (libtermlink.dll.a) serves MinGW. Microsoft's linker gets one in
  # its own format, made from the same export list.
  find_program(TERMLINK_LLVM_DLLTOOL llvm-dlltool REQUIRED)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(machine i386)
  else()
    set(machine i386:x86-64)
  endif()
  set(msvc_import_library ${CMAKE_BINARY_DIR}/library/termlink.lib)
  add_custom_command(OUTPUT ${msvc_import_library}
    COMMAND ${CMAKE_COMMAND} -DDEF=${PROJECT_SOURCE_DIR}/library/termlink.def
            -DDLLTOOL=${TERMLINK_LLVM_DLLTOOL} -DMACHINE=${machine} -DOUTPUT=${msvc_import_library}
            -P ${PROJECT_SOURCE_DIR}/cmake/MsvcImportLibrary.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/library/termlink.def ${PROJECT_SOURCE_DIR}/cmake/MsvcImportLibrary.cmake
    COMMENT "Import library of termlink.dll for Microsoft's linker"
    VERBATIM)
  add_custom_target(termlink_msvc_import_library ALL DEPENDS ${msvc_import_library})
  install(FILES ${msvc_import_library} ${PROJECT_SOURCE_DIR}/library/termlink.def
          DESTINATION ${CMAKE_INSTALL_LIBDIR})
else()
  # termlink.so, the name the library had before it was versioned (see library/).
  install(FILES $<TARGET_FILE_DIR:termlink>/termlink.so DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # The tool finds the library in the installed tree, wherever that tree is moved.
  file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(termlink_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
endif()

# pkg-config: paths relative to the .pc file, so the installed tree can move.
file(RELATIVE_PATH termlink_pc_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" termlink_pc_prefix "${termlink_pc_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/termlink.pc.in ${CMAKE_BINARY_DIR}/termlink.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/termlink.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# CMake: find_package(termlink) defines termlink::termlink.
install(EXPORT termlinkTargets NAMESPACE termlink:: DESTINATION ${termlink_package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/termlinkConfig.cmake.in
  ${CMAKE_BINARY_DIR}/termlinkConfig.cmake INSTALL_DESTINATION ${termlink_package_dir})
# The soname changes with the major version only; so does the package's compatibility.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/termlinkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/termlinkConfig.cmake ${CMAKE_BINARY_DIR}/termlinkConfigVersion.cmake
        DESTINATION ${termlink_package_dir})
