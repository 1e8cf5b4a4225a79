# Prints the size figures of the widgetdemo image and fails when it outgrows its memory budget.
#   cmake -DIMAGE=widgetdemo.bin -P ReportImageSize.cmake

math(EXPR load_address "0x68010000")
set(memory_budget 19296)       # bytes in memory: loaded bytes plus the zero-initialised region

file(SIZE "${IMAGE}" loaded_bytes)
if(loaded_bytes LESS 8)
  message(FATAL_ERROR "${IMAGE}: ${loaded_bytes} bytes, no room for the 8-byte header")
endif()

# Second header word, little-endian: the end of the image in memory.
file(READ "${IMAGE}" header OFFSET 4 LIMIT 4 HEX)
string(SUBSTRING "${header}" 0 2 b0)
string(SUBSTRING "${header}" 2 2 b1)
string(SUBSTRING "${header}" 4 2 b2)
string(SUBSTRING "${header}" 6 2 b3)
math(EXPR image_end "0x${b3}${b2}${b1}${b0}")
math(EXPR in_memory "${image_end} - ${load_address}")
math(EXPR zero_initialised "${in_memory} - ${loaded_bytes}")

message(STATUS "widgetdemo: ${loaded_bytes} loaded bytes + ${zero_initialised} zero-initialised = "
               "${in_memory} bytes in memory (budget ${memory_budget})")
if(in_memory GREATER memory_budget)
  message(FATAL_ERROR "widgetdemo: ${in_memory} bytes in memory exceed the budget of ${memory_budget}")
endif()
