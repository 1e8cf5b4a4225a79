# Sanitizer builds of the Linux build (presets native-asan and native-tsan): every target of the
# tree compiled and linked with the sanitizers that TERMLINK_SANITIZE names, e.g.
# "address,undefined" or "thread". Empty (the default) builds without them.
set(TERMLINK_SANITIZE "" CACHE STRING "Sanitizers for every target (address,undefined or thread; empty: none)")

if(NOT TERMLINK_SANITIZE)
  return()
endif()
if(NOT TERMLINK_TARGET_POSIX)
  message(FATAL_ERROR "TERMLINK_SANITIZE is for the Linux build")
endif()

# Every finding stops the program, so that ctest reports the test failed.
add_compile_options(-fsanitize=${TERMLINK_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=${TERMLINK_SANITIZE})

# A program built without the sanitizers (python3, mono, a Free Pascal program) can load the
# instrumented library only when the sanitizer's runtime is loaded first: the tests that do so
# get it in LD_PRELOAD (TERMLINK_SANITIZER_PRELOAD).
if(TERMLINK_SANITIZE MATCHES "thread")
  set(runtime libtsan.so)
elseif(TERMLINK_SANITIZE MATCHES "address")
  set(runtime libasan.so)
elseif(TERMLINK_SANITIZE MATCHES "undefined")
  set(runtime libubsan.so)
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                OUTPUT_VARIABLE TERMLINK_SANITIZER_PRELOAD OUTPUT_STRIP_TRAILING_WHITESPACE)
message(STATUS "termlink: sanitizers ${TERMLINK_SANITIZE} (runtime ${TERMLINK_SANITIZER_PRELOAD})")
