// The two files of a run: the transfer log named by DSZLOG, and the transfer record file
// PCETRANS.<node> in the BBS directory named by PCEXPRESS.
#pragma once

#include "runtime/short_string.h"

// The BBS directory, "PCETRANS." and the node argument unchanged.
String255 MakeRecordFilePath(const ShortStringBase& bbsDirectory, const ShortStringBase& node);
// DSZLOG unchanged; "" when unset.
String255 ReadLogPath();
