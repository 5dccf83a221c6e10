// STKPEAK's DOS hook and its EXEC call. The hook runs on the child's stack, so it pushes
// nothing: every call but "end the process" goes straight on to DOS, and that one only has
// its SS:SP noted (in the code segment, the one segment the hook can find) on the way.
        .code16
        .text

#define DOS_END_PROCESS         0x4C
#define DOS_EXEC_LOAD_AND_RUN   0x4B00
#define DOS_SERVICES            0x21

        .globl  StackPeakDosHook
        .globl  StackPeakOldDos
        .globl  StackPeakEndSs
        .globl  StackPeakEndSp
        .globl  StackPeakEnds
StackPeakDosHook:
        cmpb    $DOS_END_PROCESS, %ah
        jne     1f
        movw    %ss, %cs:StackPeakEndSs
        movw    %sp, %cs:StackPeakEndSp
        incw    %cs:StackPeakEnds
1:      ljmpw   *%cs:StackPeakOldDos

// uint16_t StackPeakExec(const char* path, const void* parameters), regparm(3): runs the
// program; 0, or the DOS error. DOS keeps SS:SP across EXEC but no other register, so
// they are kept here, SS:ESP in the code segment.
        .globl  StackPeakExec
StackPeakExec:
        pushl   %ebp
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        pushw   %ds
        pushw   %es
        movw    %ss, %cs:SavedSs
        movl    %esp, %cs:SavedEsp
        movw    %dx, %bx                // ES:BX the parameter block, DS:DX the path
        movw    %ax, %dx
        movw    $DOS_EXEC_LOAD_AND_RUN, %ax
        int     $DOS_SERVICES
        cli
        movw    %cs:SavedSs, %ss
        movl    %cs:SavedEsp, %esp
        sti
        popw    %es
        popw    %ds
        jc      2f
        xorw    %ax, %ax
2:      movzwl  %ax, %eax
        popl    %ebx
        popl    %edi
        popl    %esi
        popl    %ebp
        retl

        .balign 4
SavedEsp:
        .long   0
SavedSs:
        .word   0
StackPeakOldDos:
        .word   0, 0
StackPeakEndSs:
        .word   0
StackPeakEndSp:
        .word   0
StackPeakEnds:
        .word   0
