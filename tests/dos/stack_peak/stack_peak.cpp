// STKPEAK <file> <bottom> <top> <program> [arguments...]: the deepest stack use of a DOS
// program in one run. Paints all free memory with a pattern, so that the program's stack,
// which DOS neither clears nor loads, starts out painted wherever DOS puts it; runs the
// program with the arguments; notes the SS that the program ends with (int 21h 4Ch, seen by
// a hook that pushes nothing); and reads back how much of the stack from offset <bottom>
// up to <top> of that segment is still paint. Writes "stack <bytes> deepest <bytes> end-sp
// <sp> level <n>" to <file> and ends with the program's own exit level, so that a batch
// sees the program's level.
#include <stdint.h>

#include "pc/cpu.h"
#include "pc/dos/bios_call.h"
#include "pc/dos/dos_platform.h"
#include "pc/dos/far_memory.h"
#include "pc/dos_process.h"
#include "pc/program.h"
#include "tests/dos/fixture_report.h"

extern "C" {
void StackPeakDosHook();
extern uint16_t StackPeakOldDos[2];
extern uint16_t StackPeakEndSs;
extern uint16_t StackPeakEndSp;
extern uint16_t StackPeakEnds;
__attribute__((regparm(3))) uint16_t StackPeakExec(const char* path, const void* parameters);
}

namespace {

using namespace FixtureReport;

// A word that the program's own pushes are unlikely to leave at the edge of its stack.
constexpr uint16_t kPaint = 0x5AA5;
// Exit levels of the fixture's own failures (the program's level otherwise).
constexpr uint8_t kBadArguments = 240;
constexpr uint8_t kNotRun = 241;
constexpr uint8_t kNoEnd = 242;

constexpr uint16_t kParagraph = 16;
constexpr uint16_t kFillParagraphs = 0x800;  // 32 KiB of words per far fill
constexpr uint16_t kMaxBlocks = 16;
constexpr uint16_t kDosVectorOffset = 0x21 * 4;
constexpr uint8_t kDosAllocate = 0x48;
constexpr uint8_t kDosFree = 0x49;
constexpr uint8_t kDosChildLevel = 0x4D;
constexpr uint8_t kTailCapacity = 126;
constexpr uint8_t kFirstProgramArgument = 4;

struct ExecParameters {
  uint16_t environment;  // 0: a copy of this program's
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
} __attribute__((packed));

char programPath[128];
uint8_t tail[kTailCapacity + 2];  // length, text, CR
// An unopened FCB for both of the child's: the default drive and a blank name.
uint8_t emptyFcb[16] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
ExecParameters parameters;

uint16_t Offset(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

bool ArgNumber(uint16_t index, uint16_t& value) {
  char text[8];
  uint8_t length = PcArgText(index, text, sizeof text);
  uint32_t n = 0;
  for (uint8_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  value = static_cast<uint16_t>(n);
  return length > 0 && n <= 0xFFFF;
}

// The command tail as the shell would pass it: each argument after a blank.
void BuildTail() {
  uint8_t length = 0;
  for (uint16_t i = kFirstProgramArgument + 1; i <= PcArgCount(); ++i) {
    char word[kTailCapacity];
    uint8_t n = PcArgText(i, word, sizeof word);
    if (length + 1 + n > kTailCapacity) break;
    tail[1 + length++] = ' ';
    for (uint8_t k = 0; k < n; ++k) tail[1 + length++] = static_cast<uint8_t>(word[k]);
  }
  tail[0] = length;
  tail[1 + length] = '\r';
}

// DOS takes the block to free in ES, which must be back at DS before compiled code runs.
void FreeBlock(uint16_t segment) {
  uint16_t ax = DosFunction(kDosFree);
  asm volatile("pushw %%es\n\tmovw %1, %%es\n\tint %2\n\tpopw %%es"
               : "+a"(ax)
               : "r"(segment), "i"(BiosVector::Dos)
               : "memory", "cc");
}

// Takes every free block of memory, paints it and gives it back.
void PaintFreeMemory() {
  uint16_t blocks[kMaxBlocks];
  uint16_t count = 0;
  while (count < kMaxBlocks) {
    DosRegisters r;
    r.ax = DosFunction(kDosAllocate);
    r.bx = 0xFFFF;
    (void)DosInterrupt<BiosVector::Dos>(r);  // fails, and says the largest block in BX
    uint16_t size = r.bx;
    if (size == 0) break;
    r = DosRegisters();
    r.ax = DosFunction(kDosAllocate);
    r.bx = size;
    if (DosInterrupt<BiosVector::Dos>(r)) break;
    blocks[count++] = r.ax;
    for (uint16_t done = 0; done < size;) {
      uint16_t part = size - done < kFillParagraphs ? size - done : kFillParagraphs;
      FarFill16(static_cast<uint16_t>(r.ax + done), 0, kPaint, part * (kParagraph / 2));
      done = static_cast<uint16_t>(done + part);
    }
  }
  while (count > 0) FreeBlock(blocks[--count]);
}

void HookDos(bool on) {
  bool wereOn = PcInterruptsOff();
  uint16_t code = DosCodeSegment();
  if (on) {
    FarPoke16(code, Offset(&StackPeakOldDos[0]), FarPeek16(0, kDosVectorOffset));
    FarPoke16(code, Offset(&StackPeakOldDos[1]), FarPeek16(0, kDosVectorOffset + 2));
    FarPoke16(0, kDosVectorOffset, Offset(reinterpret_cast<const void*>(StackPeakDosHook)));
    FarPoke16(0, kDosVectorOffset + 2, code);
  } else {
    FarPoke16(0, kDosVectorOffset, FarPeek16(code, Offset(&StackPeakOldDos[0])));
    FarPoke16(0, kDosVectorOffset + 2, FarPeek16(code, Offset(&StackPeakOldDos[1])));
  }
  PcInterruptsRestore(wereOn);
}

void Fail(const char* why, uint8_t level) {
  Text(why);
  EndLine();
  Write("STKPEAK.TXT");
  PcExit(level);
}

}  // namespace

void ProgramMain() {
  uint16_t bottom = 0, top = 0;
  if (!ArgNumber(2, bottom) || !ArgNumber(3, top) || bottom >= top ||
      PcArgText(kFirstProgramArgument, programPath, sizeof programPath - 1) == 0)
    Fail("usage: STKPEAK file bottom top program [arguments]", kBadArguments);
  BuildTail();
  uint16_t data = DosDataSegmentValue();
  parameters.tailOffset = Offset(tail);
  parameters.tailSegment = data;
  parameters.fcb1Offset = parameters.fcb2Offset = Offset(emptyFcb);
  parameters.fcb1Segment = parameters.fcb2Segment = data;

  PaintFreeMemory();
  HookDos(true);
  uint16_t error = StackPeakExec(programPath, &parameters);
  HookDos(false);
  if (error != 0) {
    Text("not run: DOS error");
    Number(error);
    Fail("", kNotRun);
  }
  DosRegisters r;
  r.ax = DosFunction(kDosChildLevel);
  (void)DosInterrupt<BiosVector::Dos>(r);
  uint8_t level = static_cast<uint8_t>(r.ax);
  uint16_t code = DosCodeSegment();
  uint16_t ends = FarPeek16(code, Offset(&StackPeakEnds));
  uint16_t childSs = FarPeek16(code, Offset(&StackPeakEndSs));
  if (ends != 1) {
    Text("ends seen");
    Number(ends);
    Fail("", kNoEnd);
  }
  uint16_t untouched = bottom;
  while (untouched < top && FarPeek16(childSs, untouched) == kPaint) untouched += 2;
  Text("stack");
  Number(static_cast<uint16_t>(top - bottom));
  Text(" deepest");
  Number(static_cast<uint16_t>(top - untouched));
  Text(" end-sp");
  Number(FarPeek16(code, Offset(&StackPeakEndSp)));
  Text(" level");
  Number(level);
  EndLine();
  Write("STKPEAK.TXT");
  PcExit(level);
}
