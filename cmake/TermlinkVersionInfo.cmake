# The version resource of the Windows binaries that ship (the library and the command-line
# tool): version, product, description and copyright, from the project's version.
#
#   termlink_version_info(TARGET FILE_NAME DESCRIPTION)
#
# Nothing outside Windows builds.
set(TERMLINK_COPYRIGHT "Copyright (c) 2026 The termlink authors")

function(termlink_version_info target file_name description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(TERMLINK_VI_FILE_TYPE VFT_DLL)
  else()
    set(TERMLINK_VI_FILE_TYPE VFT_APP)
  endif()
  set(TERMLINK_VI_FILE_NAME ${file_name})
  set(TERMLINK_VI_DESCRIPTION ${description})
  get_filename_component(TERMLINK_VI_INTERNAL_NAME ${file_name} NAME_WE)
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_info.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()
