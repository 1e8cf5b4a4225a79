# Shared build settings and helpers for every folder of the project.

# Warnings are on for every target of the project.
function(termlink_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One ctest entry, with what every test of the project shares:
#   termlink_add_test(NAME name COMMAND command [args...] [LABELS ...] [ENVIRONMENT ...]
#                     [FIXTURES ...] [TIMEOUT s] [NEEDS_BUILD preset file...])
# - Exit code 77 reports the test skipped: its programs cannot run on this machine (a 32-bit
#   build where the emulation is missing), or it needs another build's output that is missing.
# - On the Windows builds every test requires the ctest fixture that brings the build's wine
#   prefix up and down (TERMLINK_WINE_FIXTURE, tests/wine).
# - NEEDS_BUILD: the test uses what another preset builds (the files named, e.g. the arm
#   build's image). It carries the labels other_build and the preset's name, and it is reported
#   skipped, naming the preset to build, while one of those files is missing.
# - Labels: slow marks a test that spends seconds waiting on links (answer delays, time-outs);
#   the quick loop is ctest -LE slow. threads marks a test whose library calls run on several
#   threads at once; the ThreadSanitizer build (preset native-tsan) runs those.
function(termlink_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "COMMAND;LABELS;ENVIRONMENT;FIXTURES;NEEDS_BUILD" ${ARGN})
  set(command ${T_COMMAND})
  set(labels ${T_LABELS})
  if(T_NEEDS_BUILD)
    list(POP_FRONT T_NEEDS_BUILD preset)
    set(command ${PROJECT_SOURCE_DIR}/tests/needs-build.sh ${preset} ${T_NEEDS_BUILD} -- ${command})
    list(APPEND labels other_build ${preset})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${command})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} SKIP_RETURN_CODE 77)
  if(labels)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}")
  endif()
  if(T_ENVIRONMENT)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  set(fixtures ${TERMLINK_WINE_FIXTURE} ${T_FIXTURES})
  if(fixtures)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endif()
endfunction()

# A test program: one executable built from its sources with the doctest runner, one ctest
# entry (termlink_add_test; on the Windows builds ctest runs it through
# CMAKE_CROSSCOMPILING_EMULATOR, the wine wrapper).
#   termlink_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...] [FIXTURES ...]
#                 [TIMEOUT s] [NEEDS_BUILD preset file...])
function(termlink_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;FIXTURES;NEEDS_BUILD" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  termlink_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE termlink_doctest_main ${T_LIBS})
  set(command ${T_NAME})
  if(T_NEEDS_BUILD)
    # Run through a script: the program's path, and its emulator, are spelt out.
    set(command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${T_NAME}>)
  endif()
  termlink_add_test(NAME ${T_NAME} COMMAND ${command} LABELS ${T_LABELS} ENVIRONMENT ${T_ENVIRONMENT}
                    FIXTURES ${T_FIXTURES} TIMEOUT ${T_TIMEOUT} NEEDS_BUILD ${T_NEEDS_BUILD})
  # The programs of the tests labelled threads, built alone by the target threads_tests (the
  # ThreadSanitizer build needs no more).
  if("threads" IN_LIST T_LABELS)
    if(NOT TARGET threads_tests)
      add_custom_target(threads_tests)
    endif()
    add_dependencies(threads_tests ${T_NAME})
  endif()
endfunction()

# A test program that loads the shared library at run time by file name (as an old program
# does): it is built after the library and told the library's file (TERMLINK_LIBRARY_FILE;
# the bare name on Windows, where the program's own folder is searched first).
function(termlink_test_loads_library target)
  add_dependencies(${target} termlink)
  if(WIN32)
    target_compile_definitions(${target} PRIVATE TERMLINK_LIBRARY_FILE="$<TARGET_FILE_NAME:termlink>")
  else()
    target_compile_definitions(${target} PRIVATE TERMLINK_LIBRARY_FILE="$<TARGET_FILE:termlink>")
  endif()
  target_link_libraries(${target} PRIVATE termlink_loaded_library)
endfunction()
