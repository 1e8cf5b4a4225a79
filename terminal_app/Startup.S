/*
 * Image header, start-up and exit path of the widgetdemo image.
 *
 * The terminal OS places the loaded bytes at 0x68010000 and branches to the first header word in
 * Thumb state. It passes nothing, so the start-up relies on no register and no stack of the OS:
 *   1. Reset_Handler jumps to the run-time start-up (__main).
 *   2. __main runs the region table: its one entry zero-fills the zero-initialised region.
 *      The read-write region runs in place and is never copied.
 *   3. __user_initial_stackheap gives heap base, stack top, heap limit and stack limit; the stack
 *      pointer becomes the stack top aligned down to 8. Until then the 96 bytes of run-time
 *      static data at __libspace_start are the temporary stack.
 *   4. FPSCR = 0x03000000 (flush-to-zero and default-NaN).
 *   5. main() is called.
 *   6. main's result goes to the exit path, which ends in _sys_exit and the SystemReset service.
 */

    .syntax unified
    .thumb

/* Size of each part of the zero-initialised region. */
    .equ LIBSPACE_SIZE, 96
    .equ HEAP_SIZE,     512
    .equ STACK_SIZE,    1024

/* Header: entry address first (bit 0 set by .thumb_func), then the end of the image in memory,
 * which is also the initial stack top. This is not the processor's vector order. */
    .section .image_header, "a", %progbits
    .global __image_header
__image_header:
    .word Reset_Handler
    .word __image_end

    .section .text.reset, "ax", %progbits

    .global Reset_Handler
    .type Reset_Handler, %function
    .thumb_func
Reset_Handler:
    b.w __main
    .size Reset_Handler, . - Reset_Handler

    .global __main
    .type __main, %function
    .thumb_func
__main:
    /* The temporary stack: nothing below uses it, but a fault handler would need a valid SP. */
    ldr r0, =__libspace_start + LIBSPACE_SIZE
    mov sp, r0

    /* Region table: pairs (start, length) of areas to fill with zeros. */
    ldr r4, =__region_table_start
    ldr r5, =__region_table_end
    movs r2, #0
next_region:
    cmp r4, r5
    bhs regions_done
    ldmia r4!, {r0, r1}
    /* start and length are multiples of 4 (the linker script aligns the region). */
zero_word:
    cmp r1, #0
    beq next_region
    str r2, [r0], #4
    subs r1, r1, #4
    b zero_word
regions_done:

    bl __user_initial_stackheap
    bic r1, r1, #7
    mov sp, r1

    ldr r0, =0x03000000
    vmsr fpscr, r0

    bl main
    b.w __rt_exit
    .size __main, . - __main
    .ltorg

/* Returns heap base (r0), stack top (r1), heap limit (r2) and stack limit (r3). A leaf: it runs
 * on the temporary stack and must leave the zeroed region untouched. */
    .global __user_initial_stackheap
    .type __user_initial_stackheap, %function
    .thumb_func
__user_initial_stackheap:
    ldr r0, =Heap_Mem
    ldr r1, =Stack_Mem + STACK_SIZE
    ldr r2, =Heap_Mem + HEAP_SIZE
    ldr r3, =Stack_Mem
    bx lr
    .size __user_initial_stackheap, . - __user_initial_stackheap
    .ltorg

/* Exit path. The image keeps no run-time library state (no stdio, no exit handlers), so the
 * run-time shutdown has nothing to flush and goes straight on to _sys_exit. */
    .global __rt_exit
    .type __rt_exit, %function
    .thumb_func
__rt_exit:
    b.w _sys_exit
    .size __rt_exit, . - __rt_exit

/* Ends the program: the terminal resets. SystemReset does not return; should it ever, the image
 * stops here rather than run into whatever follows. */
    .global _sys_exit
    .type _sys_exit, %function
    .thumb_func
_sys_exit:
    bl SystemReset
halt:
    b halt
    .size _sys_exit, . - _sys_exit

/* Region table of the start-up: one zero-fill entry covering the whole zero-initialised region. */
    .section .region_table, "a", %progbits
    .word __zero_start
    .word __zero_length

/* Zero-initialised region, placed in this order by the linker script. */
    .section .bss.libspace, "aw", %nobits
    .balign 8
    .global __libspace_start
__libspace_start:
    .space LIBSPACE_SIZE

    .section .bss.heap, "aw", %nobits
    .balign 8
    .global Heap_Mem
Heap_Mem:
    .space HEAP_SIZE

    .section .bss.stack, "aw", %nobits
    .balign 8
    .global Stack_Mem
Stack_Mem:
    .space STACK_SIZE
