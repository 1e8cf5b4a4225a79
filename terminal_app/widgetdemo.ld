/*
 * Layout of the widgetdemo image, linked to run at 0x68010000 only.
 *
 *   read-only        header (8 bytes), code, service veneers, constant data, region table
 *   read-write       initialised variables, in place (the start-up never copies them)
 *   zero-initialised run-time static data (96 bytes), Heap_Mem (512), Stack_Mem (1024)
 *
 * The loaded bytes are the first two regions; the third follows them directly in memory and its
 * end is the stack top and the second header word.
 */

ENTRY(Reset_Handler)

SECTIONS
{
    . = 0x68010000;

    .text :
    {
        KEEP(*(.image_header))
        KEEP(*(.text.reset))
        *(.text .text.*)
        KEEP(*(.service_veneers))
        *(.rodata .rodata.*)
        . = ALIGN(4);
        __region_table_start = .;
        KEEP(*(.region_table))
        __region_table_end = .;
        /* The loaded bytes end 8-aligned, and the zero-initialised region follows them directly. */
        . = ALIGN(8);
    }

    .data :
    {
        *(.data .data.*)
        . = ALIGN(8);
    }

    .bss (NOLOAD) :
    {
        __zero_start = .;
        KEEP(*(.bss.libspace))
        *(.bss .bss.* COMMON)
        KEEP(*(.bss.heap))
        KEEP(*(.bss.stack))
        __zero_end = .;
    }
    __zero_length = __zero_end - __zero_start;
    __image_end = __zero_end;

    ASSERT(__zero_start == ADDR(.data) + SIZEOF(.data), "zero-initialised region must follow the loaded bytes")
    ASSERT(__image_end % 8 == 0, "stack top must be 8-aligned")

    /DISCARD/ :
    {
        *(.ARM.exidx*)
        *(.ARM.extab*)
        *(.comment)
        *(.note*)
    }
}
