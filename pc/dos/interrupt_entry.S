// Interrupt entries. They are reached through the vector table with whatever DS, ES and SS
// the interrupted code had, so each loads the data segment from the word that start-up
// left in the code segment. Return is a 16-bit IRET.
#include "pc/dos/own_stack.inc"

        .code16
        .text

// Int 24h answer in AL: fail the DOS call.
#define CRITICAL_ERROR_FAIL     3

// Generic entries for handlers made by PcMakeVector: entry N calls DosIrqHandlers[N] with
// all registers saved and interrupts still off. Interrupted code of this program already
// runs on the data segment's stack, and the handler continues below it; any other stack
// (DOS's, the BIOS's) is left for a stack of the entries' own.
        .globl  DosIrqEntries
#define IRQ_ENTRY(n)            \
DosIrqEntry##n:                 \
        pushal;                 \
        movw    $(n * 4), %bx;  \
        jmp     DosIrqCommon

IRQ_ENTRY(0)
IRQ_ENTRY(1)
IRQ_ENTRY(2)
IRQ_ENTRY(3)
IRQ_ENTRY(4)
IRQ_ENTRY(5)
IRQ_ENTRY(6)
IRQ_ENTRY(7)

DosIrqCommon:
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %cs:DosDataSegment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        OWN_STACK_ENTER(%ax, $DosIrqStackTop)
        cld
        incb    DosIrqDepth
        calll   *DosIrqHandlers(%bx)
        decb    DosIrqDepth
        OWN_STACK_LEAVE
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        iretw

// Processor faults. They do not return: the fault handler ends the program through the
// run time's exit chain. Each entry carries the function that reports its kind. A fault
// inside a handler of the entries above leaves their stack (small, and maybe the
// interrupts') for a fresh one, as does a fault inside foreign code.
        .globl  DosFaultEntryDivide
        .globl  DosFaultEntryOpcode
DosFaultEntryDivide:
        pushl   $DosFaultDivide
        jmp     DosFaultCommon
DosFaultEntryOpcode:
        pushl   $DosFaultOpcode
        jmp     DosFaultCommon

DosFaultCommon:
        popl    %ecx                    // the function of the fault's kind
        movw    %cs:DosDataSegment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, %dx
        cmpw    %ax, %dx
        jne     1f
        cmpb    $0, DosIrqDepth
        je      2f
1:      movw    %ax, %ss                // start a fresh stack
        movl    $__stack_top, %esp
        jmp     3f
2:      movzwl  %sp, %esp
3:      sti
        cld
        calll   *%ecx
4:      hlt
        jmp     4b

// Critical errors (int 24h) fail the DOS call, so that it returns an error code; Ctrl-C
// (int 23h) is ignored. DOS puts both vectors back itself when the program ends.
        .globl  DosCriticalErrorEntry
        .globl  DosBreakEntry
DosCriticalErrorEntry:
        movb    $CRITICAL_ERROR_FAIL, %al
        iretw
DosBreakEntry:
        iretw

        .section .rodata
        .balign 4
DosIrqEntries:
        .long   DosIrqEntry0, DosIrqEntry1, DosIrqEntry2, DosIrqEntry3
        .long   DosIrqEntry4, DosIrqEntry5, DosIrqEntry6, DosIrqEntry7

        .bss
        .globl  DosIrqDepth
// How many handlers of the entries are running (interrupted by a fault or not).
DosIrqDepth:
        .byte   0
        .balign 4
        .space  1024
DosIrqStackTop:
