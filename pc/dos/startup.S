// Program entry. DOS starts an MZ program with CS:IP and SS:SP from its header and DS = ES
// = the program segment prefix. The data segment is where DOS put SS; DS and ES are made
// equal to it for good, because the compiled code addresses data through DS and writes
// strings through ES.
        .code16
        .section .startup, "ax", @progbits
        .globl  _start
        .globl  DosDataSegment
_start:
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
