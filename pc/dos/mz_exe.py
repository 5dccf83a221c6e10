#!/usr/bin/env python3
"""Writes a small-model MZ program from the ELF file that the linker script lays out.

The file image is the code segment, padded to a paragraph, followed by the initialised
part of the data segment. DOS puts SS at the data segment (relocated by the load
segment) and start-up copies SS into DS and ES, so the header needs no relocations.
The bss and the stack are memory that the header asks for beyond the image.

Fails when code, data or stack outgrow a 64 KiB segment, or the program would take more
conventional memory than --memory-limit; prints the sizes.
"""
import argparse
import struct
import sys

SEGMENT_LIMIT = 0x10000
STACK_TOP_LIMIT = 0xFFF0  # ESP-relative addressing needs the whole stack below 64 KiB
HEADER_BYTES = 32         # 28 bytes of header fields, padded to two paragraphs


def read_elf(path):
    data = open(path, "rb").read()
    if data[:4] != b"\x7fELF" or data[4] != 1:
        sys.exit(f"{path}: not a 32-bit ELF file")
    shoff, = struct.unpack_from("<I", data, 0x20)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x2E)
    sections = []
    for i in range(shnum):
        fields = struct.unpack_from("<IIIIIIIIII", data, shoff + i * shentsize)
        sections.append(fields)
    names_offset = sections[shstrndx][4]

    def name_at(offset, table):
        end = data.index(b"\0", table + offset)
        return data[table + offset:end].decode()

    by_name = {}
    symbols = {}
    for s in sections:
        by_name[name_at(s[0], names_offset)] = s
    for s in sections:
        if s[1] == 2:  # SHT_SYMTAB
            strtab = sections[s[6]][4]
            for off in range(s[4], s[4] + s[5], 16):
                st_name, st_value = struct.unpack_from("<II", data, off)
                if st_name:
                    symbols[name_at(st_name, strtab)] = st_value
    return data, by_name, symbols


def contents(data, section):
    if section is None or section[1] == 8:  # SHT_NOBITS
        return b""
    return data[section[4]:section[4] + section[5]]


def paragraphs(n):
    return (n + 15) // 16


class Layout:
    """The sizes of a program as the linker script laid it out, and of its MZ file."""

    def __init__(self, elf):
        data, sections, symbols = read_elf(elf)
        self.code = contents(data, sections.get(".text"))
        self.initialised = contents(data, sections.get(".data"))
        self.data_load = symbols["__data_load"]
        self.bss = symbols["__bss_end"] - symbols["__bss_start"]
        self.stack = symbols["__stack_top"] - symbols["__stack_bottom"]
        self.stack_top = symbols["__stack_top"]
        self.entry = symbols["_start"]
        self.file_bytes = HEADER_BYTES + self.data_load + len(self.initialised)
        # The program segment prefix, the code segment and the data segment.
        self.memory = 256 + paragraphs(self.data_load) * 16 + paragraphs(self.stack_top) * 16


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--memory-limit", type=int,
                        help="the most conventional memory the program may take, in bytes")
    parser.add_argument("elf")
    parser.add_argument("exe")
    args = parser.parse_args()

    layout = Layout(args.elf)
    code, initialised = layout.code, layout.initialised
    data_load, stack_top, entry = layout.data_load, layout.stack_top, layout.entry

    name = args.exe.rsplit("/", 1)[-1]
    print(f"{name}: code {len(code)} bytes, data {len(initialised)} bytes, "
          f"bss {layout.bss} bytes, stack {layout.stack} bytes, "
          f"data segment {stack_top} of {SEGMENT_LIMIT} bytes")
    errors = []
    if len(code) > SEGMENT_LIMIT:
        errors.append(f"code is {len(code)} bytes, over the 64 KiB code segment")
    if stack_top > STACK_TOP_LIMIT:
        errors.append(f"data, bss and stack end at {stack_top:#x}, over the data segment "
                      f"(limit {STACK_TOP_LIMIT:#x})")
    if args.memory_limit is not None and layout.memory > args.memory_limit:
        errors.append(f"takes {layout.memory} bytes of conventional memory, over its limit "
                      f"of {args.memory_limit}")
    if data_load != paragraphs(len(code)) * 16:
        errors.append(f"data load address {data_load:#x} is not right after the code")
    if errors:
        for e in errors:
            print(f"{name}: {e}", file=sys.stderr)
        sys.exit(1)

    image = code + b"\0" * (data_load - len(code)) + initialised
    header_paragraphs = HEADER_BYTES // 16
    file_bytes = layout.file_bytes
    extra = paragraphs(stack_top - len(initialised))
    header = struct.pack(
        "<2sHHHHHHHHHHHHH",
        b"MZ",
        file_bytes % 512,              # bytes in the last page
        (file_bytes + 511) // 512,     # pages
        0,                             # relocations
        header_paragraphs,
        extra,                         # minimum extra paragraphs: bss and stack
        extra,                         # and no more, so the program takes only what it needs
        data_load // 16,               # SS, relative to the load segment
        stack_top,                     # SP
        0,                             # checksum
        entry,                         # IP
        0,                             # CS, relative to the load segment
        HEADER_BYTES,                  # relocation table offset
        0)                             # overlay number
    header += b"\0" * (HEADER_BYTES - len(header))
    with open(args.exe, "wb") as out:
        out.write(header + image)
    memory = layout.memory
    print(f"{name}: file {file_bytes} bytes, conventional memory {memory} bytes "
          f"({(memory + 1023) // 1024} KiB with the program segment prefix)")


if __name__ == "__main__":
    main()
