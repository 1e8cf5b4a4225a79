# Builds an import library of termlink.dll for 32-bit stdcall callers:
#   cmake -DDEF=library/termlink.def -DDLLTOOL=... -DOUTPUT=lib.a -P StdcallImportLibrary.cmake
# The export list maps each undecorated name to its decorated symbol (tlGoRun=tlGoRun@4); a
# caller refers to the decorated symbol, so the import library lists those and dlltool -k
# imports them under the undecorated names the DLL exports. (The import library that the DLL's
# own link writes names only the undecorated symbols, which a stdcall caller never references.)
file(STRINGS ${DEF} lines)
set(text "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^([A-Za-z_][A-Za-z0-9_]*)=([A-Za-z_][A-Za-z0-9_]*@[0-9]+)(.*)$" "\\2\\3" line "${line}")
  string(APPEND text "${line}\n")
endforeach()
get_filename_component(folder ${OUTPUT} DIRECTORY)
set(imports ${folder}/termlink_stdcall.def)
file(WRITE ${imports} "${text}")
# Members are named after the temporary prefix (termlink_h.o, termlink_s00001.o, ...), not after
# the build folder's path, so the shipped library is the same wherever it was built.
execute_process(COMMAND ${DLLTOOL} -k -d ${imports} -l ${OUTPUT} -t termlink_
                WORKING_DIRECTORY ${folder} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dlltool failed (${status}) on ${imports}")
endif()
