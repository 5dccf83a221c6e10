// VXFOSSIL's start-up and interrupt entries. A .COM program: code, data and stack share
// the one segment that DOS loads it into, so every entry finds its data through CS.
#include "pc/dos/own_stack.inc"

        .code16

// Interrupt and DOS numbers the entries use.
#define DOS_SERVICES            0x21
#define DOS_KEEP_RESIDENT       0x3100  // AH=31h, AL=exit level 0; DX paragraphs
#define DOS_EXIT_FAILED         0x4C01  // AH=4Ch, AL=exit level 1
#define FOSSIL_SIGNATURE        0x1954
#define FOSSIL_HIGHEST_FUNCTION 0x1B
#define FOSSIL_PORTS            4       // COM1..COM4; other ports go to the old vector
#define JMP_SHORT               0xEB
#define SIGNATURE_SKIP          7       // four filler bytes, the signature word, a byte

        .section .startup, "ax", @progbits
        .globl  _start
_start:
        movl    $FossilStackTop, %esp   // all 32 bits: compiled code addresses through ESP
        cld
        movw    $__bss_start, %di       // DOS does not clear what lies beyond the file
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   FossilInstall           // paragraphs to keep, 0 when not installed
        testw   %ax, %ax
        jz      1f
        movw    %ax, %dx
        movw    $DOS_KEEP_RESIDENT, %ax
        int     $DOS_SERVICES
1:      movw    $DOS_EXIT_FAILED, %ax
        int     $DOS_SERVICES

// Interrupt 14h. A FOSSIL carries the word 1954h at offset 6 of its entry and its highest
// function number after it, so that programs can find it without calling it.
        .text
        .globl  FossilEntry
FossilEntry:
        .byte   JMP_SHORT, SIGNATURE_SKIP
        .byte   0, 0, 0, 0
        .word   FOSSIL_SIGNATURE
        .byte   FOSSIL_HIGHEST_FUNCTION
        cmpw    $FOSSIL_PORTS, %dx
        jb      1f
        ljmp    *%cs:FossilOldInt14     // not ours: the BIOS (or whoever came before)
1:      movw    %ax, %cs:FossilAx
        movw    %bx, %cs:FossilBx
        movw    %cx, %cs:FossilCx
        movw    %dx, %cs:FossilDx
        movw    %di, %cs:FossilDi
        movw    %es, %cs:FossilEs
        pushal
        movl    $FossilService, %edi    // reads and writes FossilAx..FossilEs
        calll   FossilOnOwnStack
        popal
        movw    %cs:FossilAx, %ax
        movw    %cs:FossilBx, %bx
        movw    %cs:FossilCx, %cx
        movw    %cs:FossilDx, %dx
        iretw

// The UARTs' interrupts (IRQ 3 and IRQ 4).
        .globl  FossilIrq3Entry
        .globl  FossilIrq4Entry
FossilIrq3Entry:
        pushal
        movl    $3, %eax
        jmp     1f
FossilIrq4Entry:
        pushal
        movl    $4, %eax
1:      movl    $FossilIrq, %edi        // regparm(3): the IRQ number in EAX
        calll   FossilOnOwnStack
        popal
        iretw

// Calls the handler at EDI (its argument in EAX) with DS and ES on this program's segment
// and on this program's stack; an interrupt that arrives inside the interrupt 14h service
// finds that stack in use and continues below it. The caller's segment registers and stack
// come back; the general registers are the caller's to save.
FossilOnOwnStack:
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %cs, %bx
        movw    %bx, %ds
        movw    %bx, %es
        OWN_STACK_ENTER(%bx, $FossilStackTop)
        cld
        calll   *%edi
        cli
        OWN_STACK_LEAVE
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        retl
