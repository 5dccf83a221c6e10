// The DOS sharing mode of every later record-file open in the program: the access is always
// read/write, the sharing part says what other processes may do while the file is open.
#pragma once

void SetShareMode(bool othersMayRead, bool othersMayWrite);
