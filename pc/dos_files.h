// DOS file services. Paths are NUL-terminated DOS paths; every call returns the DOS error
// number of its failure (2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 bad handle, 12 bad access code, 15 bad drive, 32 sharing violation,
// 33 lock violation) or 0 on success.
#pragma once

#include <stdint.h>

using PcHandle = uint16_t;

// The DOS open-mode byte: access in bits 0-2, sharing in bits 4-6.
namespace PcOpenMode {
constexpr uint8_t ReadOnly = 0x00;
constexpr uint8_t WriteOnly = 0x01;
constexpr uint8_t ReadWrite = 0x02;
constexpr uint8_t AccessMask = 0x07;
constexpr uint8_t Compatibility = 0x00;
constexpr uint8_t DenyReadWrite = 0x10;
constexpr uint8_t DenyWrite = 0x20;
constexpr uint8_t DenyRead = 0x30;
constexpr uint8_t DenyNone = 0x40;
constexpr uint8_t SharingMask = 0x70;
}  // namespace PcOpenMode

namespace PcSeekOrigin {
constexpr uint8_t Start = 0;
constexpr uint8_t Current = 1;
constexpr uint8_t End = 2;
}  // namespace PcSeekOrigin

namespace PcDosError {
// A function number or subfunction (such as a seek origin) that DOS does not know.
constexpr uint16_t InvalidFunction = 1;
constexpr uint16_t FileNotFound = 2;
constexpr uint16_t PathNotFound = 3;
constexpr uint16_t TooManyOpenFiles = 4;
constexpr uint16_t AccessDenied = 5;
constexpr uint16_t BadHandle = 6;
constexpr uint16_t BadAccessCode = 12;
constexpr uint16_t BadDrive = 15;
constexpr uint16_t NoMoreFiles = 18;
constexpr uint16_t SharingViolation = 32;
constexpr uint16_t LockViolation = 33;
}  // namespace PcDosError

// Opens an existing file with an open-mode byte (access and sharing).
uint16_t PcFileOpen(const char* path, uint8_t mode, PcHandle* handle);

// Creates a file, or empties an existing one, and opens it for reading and writing.
uint16_t PcFileCreate(const char* path, PcHandle* handle);

// Reads up to `count` bytes; `*done` receives the number read (0 at the end of the file).
uint16_t PcFileRead(PcHandle handle, void* buffer, uint16_t count, uint16_t* done);

// Writes `count` bytes; `*done` receives the number written. A full disk is not an error:
// the call succeeds with fewer bytes written, as DOS reports it.
uint16_t PcFileWrite(PcHandle handle, const void* buffer, uint16_t count, uint16_t* done);

// Moves the file position; `*position` receives the new position from the start.
uint16_t PcFileSeek(PcHandle handle, int32_t offset, uint8_t origin, uint32_t* position);

// Cuts the file at the current position.
uint16_t PcFileTruncate(PcHandle handle);

uint16_t PcFileClose(PcHandle handle);

uint16_t PcFileDelete(const char* path);

// Directory search for a normal file: 0 when one matches, otherwise 2, 3 or 18.
uint16_t PcFileFind(const char* path);
