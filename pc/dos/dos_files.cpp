// DOS file services through int 21h. The open-mode byte goes to DOS unchanged, so access
// and sharing are DOS's own; every failure is the error number DOS returns in AX.
#include "pc/dos_files.h"

#include "pc/dos/bios_call.h"

namespace {

namespace DosCall {
constexpr uint8_t SetTransferArea = 0x1A;
constexpr uint8_t Create = 0x3C;
constexpr uint8_t Open = 0x3D;
constexpr uint8_t Close = 0x3E;
constexpr uint8_t Read = 0x3F;
constexpr uint8_t Write = 0x40;
constexpr uint8_t Delete = 0x41;
constexpr uint8_t Seek = 0x42;
constexpr uint8_t FindFirst = 0x4E;
}  // namespace DosCall

constexpr uint16_t kNormalAttributes = 0x00;
constexpr uint8_t kFindAreaBytes = 43;

// The disk transfer area of a directory search: its own, so that the search does not
// overwrite the command tail in the program segment prefix.
uint8_t findArea[kFindAreaBytes];

// Runs function `r.ax` and gives the DOS error number, or 0 when carry is clear.
uint16_t Call(DosRegisters& r) {
  return DosInterrupt<BiosVector::Dos>(r) ? r.ax : 0;
}

// Reads or writes (`function`) `count` bytes at `buffer`; `done` gets the count DOS moved,
// 0 on an error.
uint16_t Transfer(uint8_t function, PcHandle handle, const void* buffer, uint16_t count,
                  uint16_t* done) {
  DosRegisters r;
  r.ax = DosFunction(function);
  r.bx = handle;
  r.cx = count;
  r.dx = NearOffset(buffer);
  uint16_t error = Call(r);
  *done = error == 0 ? r.ax : 0;
  return error;
}

}  // namespace

uint16_t PcFileOpen(const char* path, uint8_t mode, PcHandle* handle) {
  DosRegisters r;
  r.ax = DosFunction(DosCall::Open, mode);
  r.dx = NearOffset(path);
  uint16_t error = Call(r);
  if (error == 0) *handle = r.ax;
  return error;
}

uint16_t PcFileCreate(const char* path, PcHandle* handle) {
  DosRegisters r;
  r.ax = DosFunction(DosCall::Create);
  r.cx = kNormalAttributes;
  r.dx = NearOffset(path);
  uint16_t error = Call(r);
  if (error == 0) *handle = r.ax;
  return error;
}

uint16_t PcFileRead(PcHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  return Transfer(DosCall::Read, handle, buffer, count, done);
}

uint16_t PcFileWrite(PcHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  // A DOS write of no bytes cuts the file; writing nothing must leave it as it is.
  if (count == 0) return 0;
  return Transfer(DosCall::Write, handle, buffer, count, done);
}

uint16_t PcFileSeek(PcHandle handle, int32_t offset, uint8_t origin, uint32_t* position) {
  DosRegisters r;
  r.ax = DosFunction(DosCall::Seek, origin);
  r.bx = handle;
  uint32_t bits = static_cast<uint32_t>(offset);
  r.cx = static_cast<uint16_t>(bits >> 16);
  r.dx = static_cast<uint16_t>(bits);
  uint16_t error = Call(r);
  if (error == 0) *position = (static_cast<uint32_t>(r.dx) << 16) | r.ax;
  return error;
}

uint16_t PcFileTruncate(PcHandle handle) {
  DosRegisters r;
  r.ax = DosFunction(DosCall::Write);
  r.bx = handle;
  r.cx = 0;
  r.dx = 0;
  return Call(r);
}

uint16_t PcFileClose(PcHandle handle) {
  DosRegisters r;
  r.ax = DosFunction(DosCall::Close);
  r.bx = handle;
  return Call(r);
}

uint16_t PcFileDelete(const char* path) {
  DosRegisters r;
  r.ax = DosFunction(DosCall::Delete);
  r.dx = NearOffset(path);
  return Call(r);
}

uint16_t PcFileFind(const char* path) {
  DosRegisters area;
  area.ax = DosFunction(DosCall::SetTransferArea);
  area.dx = NearOffset(findArea);
  DosInterrupt<BiosVector::Dos>(area);
  DosRegisters r;
  r.ax = DosFunction(DosCall::FindFirst);
  r.cx = kNormalAttributes;
  r.dx = NearOffset(path);
  return Call(r);
}
