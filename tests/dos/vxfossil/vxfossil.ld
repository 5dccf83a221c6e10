/* VXFOSSIL.COM: one segment, origin 100h after the program segment prefix. Everything up
   to __resident_end (code, data, buffers, the handlers' stack) stays in memory. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  .text 0x100 :
  {
    KEEP(*(.startup))
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(2);
  }
  .bss (NOLOAD) : ALIGN(4)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  .stack (NOLOAD) : ALIGN(16)
  {
    . += 2048;
    FossilStackTop = .;
  }
  __resident_end = .;
  ASSERT(__resident_end < 0xFFF0, "VXFOSSIL.COM outgrows its segment")

  /DISCARD/ :
  {
    *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.ctors*) *(.fini_array*)
    *(.dtors*) *(.gnu*)
  }
}
