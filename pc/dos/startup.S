// Program entry. DOS starts an MZ program with CS:IP and SS:SP from its header and DS = ES
// = the program segment prefix. The data segment is where DOS put SS; DS and ES are made
// equal to it for good, because the compiled code addresses data through DS and writes
// strings through ES.
        .code16
        .section .startup, "ax", @progbits
        .globl  _start
        .globl  DosDataSegment
_start:
        // What follows the check needs a 386, so the check uses 8086 instructions only and
        // short jumps. In real mode FLAGS tells the processors apart: an 8086 or 80186 keeps
        // bits 12-15 set, an 80286 keeps them clear, a 386 lets bits 12-14 (IOPL, NT) be set.
        pushfw
        popw    %dx                     // the flags as DOS left them
        movw    %dx, %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      NotA386
        movw    %dx, %ax
        orw     $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testw   $0x7000, %ax
        jnz     A386
NotA386:
        pushw   %dx
        popfw
        pushw   %cs
        popw    %ds
        movw    $NotA386Text, %dx
        movb    $0x09, %ah              // DOS: write the text up to "$"
        int     $0x21
        movw    $0x4C01, %ax            // DOS: end with level 1
        int     $0x21
NotA386Text:
        .ascii  "This program needs an 80386 or later.\r\n$"
A386:
        pushw   %dx
        popfw                           // the flags back as DOS left them
        cli
        movw    %ds, %bx                // segment of the program segment prefix
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %cs:DosDataSegment
        movl    $__stack_top, %esp      // all 32 bits: compiled code addresses through ESP
        sti
        cld
        movw    $__bss_start, %di       // DOS does not clear the bss
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    %bx, DosPspSegment
        calll   DosStart
1:      hlt
        jmp     1b

// The data segment, kept in the code segment so that interrupt entries can find it.
        .balign 2
DosDataSegment:
        .word   0
