/* Small-model MZ program: code at offset 0 of its own segment; read-only data,
   constructors, data, bss and stack at offset 0 of a second segment (SS = DS = ES),
   loaded right after the code on a paragraph boundary. The data output section carries
   its own load address; bss and stack take no room in the file. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  .text 0 : AT(0)
  {
    KEEP(*(.startup))
    *(.text .text.*)
  }
  __code_size = SIZEOF(.text);
  __data_load = ALIGN(LOADADDR(.text) + SIZEOF(.text), 16);

  .data 0 : AT(__data_load)
  {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    KEEP(*(SORT_BY_INIT_PRIORITY(.ctors.*)))
    KEEP(*(.ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(2);
  }
  __data_size = SIZEOF(.data);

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
    __stack_bottom = .;
    . += DEFINED(__stack_bytes) ? __stack_bytes : 0x2000;
    __stack_top = .;
  }

  /DISCARD/ :
  {
    *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*) *(.gnu*)
  }
}
