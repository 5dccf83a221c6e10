// The host's files: the drop file and the node configuration of the door's node, read at
// start and written back at exit, the conference file and the board statistics.
#pragma once

#include <stdint.h>

#include "door/host_records.h"
#include "runtime/record_file.h"
#include "runtime/short_string.h"

// The DOS sharing mode of every later record-file open in the program: the access is always
// read/write, the sharing part says what other processes may do while the file is open.
void SetShareMode(bool othersMayRead, bool othersMayWrite);

// Opening a file that another node or the host may hold: this many attempts in a row,
// without pause, stopping at the first success.
constexpr uint8_t kHostFileOpenAttempts = 21;
constexpr uint8_t kBbsStatsOpenAttempts = 101;

// Names `file` and tries to open the existing file with the current share mode.
bool OpenRecordFile(RecordFile& file, const ShortStringBase& path, uint16_t recordSize);
bool OpenRecordFileWithin(RecordFile& file, const ShortStringBase& path, uint16_t recordSize,
                          uint8_t attempts);

// PCEXPRESS with a backslash appended unless empty or already there.
String255 BbsDirFromEnvironment();
// BbsDir from BbsDirFromEnvironment, cut to 79.
void SetBbsDirFromEnvironment();

// BbsDir followed by `stem` and the node digit (PCEDOOR.DA3).
String255 NodeFilePath(const char* stem);
// BbsDir followed by `name`.
String255 BbsFilePath(const char* name);

constexpr char kDropFileStem[] = "PCEDOOR.DA";
constexpr char kNodeConfigStem[] = "EXPRESS.CF";
constexpr char kConferenceFileName[] = "CONFER.CFG";
constexpr char kBbsStatsFileName[] = "BBS.DAT";

// Fill Drop and Config when their files exist and can be opened; a missing or locked
// file leaves DropFileRead or ConfigRead false.
void ReadDropFile();
void ReadNodeConfig();

// Fills Conference with the record of conference `number` (0 and 1 both give the first);
// above 200, or with the file missing or locked, Conference keeps its contents.
void LoadConference(uint8_t number);

// Reads the first record of BBS.DAT with the current share mode; false when the file
// cannot be opened.
bool ReadBbsStats(BbsStatsRecord& record);
