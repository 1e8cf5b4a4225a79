# What `cmake --install` puts in place: the files a program that uses termlink needs.
#
#   include/              termlink.h, termlink_legacy.h
#   lib/                  Linux: libtermlink.so.0.1.0, libtermlink.so.0 (its soname),
#                         libtermlink.so (for -ltermlink) and termlink.so (the earlier name)
#                         Windows: libtermlink.dll.a (MinGW), termlink.lib (Microsoft's linker),
#                         termlink.def (the export list)
#   bin/                  termlink (the command-line tool); Windows: termlink.dll;
#                         Linux: termsim (the terminal simulator)
#   lib/pkgconfig/        termlink.pc
#   lib/cmake/termlink/   find_package(termlink): the imported target termlink::termlink
#   share/doc/termlink/   using the library from a program, the command-line tool; Linux: the
#                         simulator, and LICENSE, THIRD-PARTY-NOTICES, CHANGELOG.md
#   Windows (the SDK archive, cmake/TermlinkSdk.cmake): README.md, LICENSE, THIRD-PARTY-NOTICES
#                         and CHANGELOG.md at the top; bindings/ and examples/
#
# Stripped binaries: `cmake --install BUILD --strip` (the SDK archives strip by themselves).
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

# The licence, the notices of what the binaries hold and the change log: in every tree. A
# Windows SDK has them at its top, where a reader of the archive looks first.
set(termlink_legal_files ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
if(WIN32)
  install(FILES ${termlink_legal_files} DESTINATION .)
else()
  install(FILES ${termlink_legal_files} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The terminal simulator, for trying a program without a terminal (Linux only).
if(TARGET termsim)
  install(TARGETS termsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/termsim.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

if(WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/TermlinkSdk.cmake)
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

# pkg-config. An installed tree names the prefix it was installed to, so that its flags are
# plain paths (-I/usr/local/include); written when the tree is installed, since the prefix is
# known only then (cmake --install --prefix). pkg-config --define-prefix reads a tree that was
# moved since. A Windows SDK is an archive, unpacked anywhere: its prefix is the .pc file's
# folder two levels up, which the Windows pkg-config tools resolve by themselves.
if(WIN32)
  file(RELATIVE_PATH termlink_pc_relative /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" termlink_pc_relative "${termlink_pc_relative}")
  set(termlink_pc_prefix "\${pcfiledir}/${termlink_pc_relative}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/termlink.pc.in ${CMAKE_BINARY_DIR}/termlink.pc @ONLY)
else()
  set(termlink_pc_prefix "@termlink_install_prefix@")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/termlink.pc.in ${CMAKE_BINARY_DIR}/termlink.pc.in @ONLY)
  install(CODE "
    get_filename_component(termlink_install_prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    configure_file(\"${CMAKE_BINARY_DIR}/termlink.pc.in\" \"${CMAKE_BINARY_DIR}/termlink.pc\" @ONLY)
  ")
endif()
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
