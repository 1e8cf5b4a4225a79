# Writes the service veneers of the OS API slot table as Thumb-2 assembly.
#   cmake -DSLOT_NAMES=service_slots.txt -DOUTPUT=ServiceVeneers.s -P GenerateVeneers.cmake
#
# Slot k of the OS lies at 0x08010230 + 4k and is entered in Thumb state. Each veneer is one
# LDR.W PC, [PC, #imm12] whose literal holds 0x08010231 + 4k. The 12-bit offset reaches at most
# 4095 bytes, so the veneers come in two blocks, each a run of veneers followed by their literals:
#   FUNC_ONE: slots 0..1023, literal 4096 bytes after its veneer (imm12 4092)
#   FUNC_TWO: slots 1024..1570, literal 2188 bytes after its veneer (imm12 2184)

if(NOT SLOT_NAMES OR NOT OUTPUT)
  message(FATAL_ERROR "GenerateVeneers.cmake needs SLOT_NAMES and OUTPUT")
endif()

set(slot_count 1571)
set(slot_table_entry 0x08010231)

# Name of each listed slot, kept in slot_name_<k>; "-" binds the slot without a name.
file(STRINGS "${SLOT_NAMES}" lines)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)[ \t]+([A-Za-z_][A-Za-z0-9_]*|-)$")
    message(FATAL_ERROR "${SLOT_NAMES}: malformed line '${line}'")
  endif()
  set(slot "${CMAKE_MATCH_1}")
  if(slot GREATER_EQUAL slot_count)
    message(FATAL_ERROR "${SLOT_NAMES}: slot ${slot} is beyond the table (${slot_count} slots)")
  endif()
  if(DEFINED slot_name_${slot})
    message(FATAL_ERROR "${SLOT_NAMES}: slot ${slot} is listed twice")
  endif()
  set(slot_name_${slot} "${CMAKE_MATCH_2}")
endforeach()

# Appends one block: veneers for slots first..last, then their literals.
function(append_block block_name first last offset)
  set(text "\n    .balign 4\n    .global ${block_name}\n${block_name}:\n")
  foreach(slot RANGE ${first} ${last})
    set(name "")
    if(DEFINED slot_name_${slot})
      set(name "${slot_name_${slot}}")
    else()
      string(LENGTH "${slot}" digits)
      math(EXPR pad "4 - ${digits}")
      string(REPEAT "0" ${pad} zeros)
      set(name "OsSlot_${zeros}${slot}")
    endif()
    if(name STREQUAL "-")
      string(APPEND text "    ldr.w pc, [pc, #${offset}]    @ slot ${slot}\n")
    else()
      string(APPEND text
        "    .global ${name}\n    .type ${name}, %function\n    .thumb_func\n"
        "${name}:\n    ldr.w pc, [pc, #${offset}]    @ slot ${slot}\n")
    endif()
  endforeach()
  foreach(slot RANGE ${first} ${last})
    math(EXPR target "${slot_table_entry} + 4 * ${slot}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND text "    .word ${target}\n")
  endforeach()
  math(EXPR block_bytes "8 * (${last} - ${first} + 1)")
  string(APPEND text
    "    .if (. - ${block_name}) != ${block_bytes}\n"
    "    .error \"${block_name} is not ${block_bytes} bytes\"\n"
    "    .endif\n")
  set(generated "${generated}${text}" PARENT_SCOPE)
endfunction()

set(generated "@ Generated from service_slots.txt by GenerateVeneers.cmake: do not edit.\n")
string(APPEND generated "@ Service veneers of the OS API slot table (slot k entered at 0x08010231 + 4k).\n")
string(APPEND generated "    .syntax unified\n    .thumb\n")
string(APPEND generated "    .section .service_veneers, \"ax\", %progbits\n")
append_block(FUNC_ONE 0 1023 4092)
append_block(FUNC_TWO 1024 1570 2184)

# Rewrite only on change, so that the image is not relinked needlessly.
set(previous "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL generated)
  file(WRITE "${OUTPUT}" "${generated}")
endif()
