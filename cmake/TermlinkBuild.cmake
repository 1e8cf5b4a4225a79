# Shared build settings and helpers for every folder of the project.

# Warnings are on for every target of the project.
function(termlink_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A test program: one executable, one ctest entry per test case group.
#   termlink_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...] [TIMEOUT s])
# On the win64 build ctest runs it through CMAKE_CROSSCOMPILING_EMULATOR (wine64).
function(termlink_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;FIXTURES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  termlink_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE termlink_doctest_main ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # 77: the program cannot run on this machine (a 32-bit build where the emulation is missing).
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} SKIP_RETURN_CODE 77)
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(TERMLINK_TEST_FIXTURES)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED "${TERMLINK_TEST_FIXTURES};${T_FIXTURES}")
  elseif(T_FIXTURES)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
endfunction()
