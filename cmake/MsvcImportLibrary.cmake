# Builds an import library of termlink.dll in Microsoft's format, for programs linked with
# link.exe or lld-link:
#   cmake -DDEF=library/termlink.def -DDLLTOOL=llvm-dlltool -DMACHINE=i386|i386:x86-64
#         -DOUTPUT=termlink.lib -P MsvcImportLibrary.cmake
# 32-bit: a stdcall caller refers to _tlGoRun@4. The export list maps each undecorated name to
# its decorated symbol (tlGoRun=tlGoRun@4); given the decorated names and -k, llvm-dlltool marks
# every import "undecorate", so the linker turns _tlGoRun@4 into an import of tlGoRun, the
# name the DLL exports. (Given the list as it is, it would name only _tlGoRun, which such a
# caller never references.)
# 64-bit: names carry no decoration; the undecorated names are the symbols.
file(STRINGS ${DEF} lines)
set(text "")
foreach(line IN LISTS lines)
  if(MACHINE STREQUAL "i386")
    string(REGEX REPLACE "^([A-Za-z_][A-Za-z0-9_]*)=([A-Za-z_][A-Za-z0-9_]*@[0-9]+)(.*)$" "\\2\\3" line "${line}")
  else()
    string(REGEX REPLACE "^([A-Za-z_][A-Za-z0-9_]*)=[A-Za-z_][A-Za-z0-9_]*@[0-9]+(.*)$" "\\1\\2" line "${line}")
  endif()
  string(APPEND text "${line}\n")
endforeach()
get_filename_component(folder ${OUTPUT} DIRECTORY)
set(imports ${folder}/termlink_msvc.def)
file(WRITE ${imports} "${text}")
set(kill_at)
if(MACHINE STREQUAL "i386")
  set(kill_at -k)
endif()
execute_process(COMMAND ${DLLTOOL} -m ${MACHINE} ${kill_at} -d ${imports} -l ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "llvm-dlltool failed (${status}) on ${imports}")
endif()
