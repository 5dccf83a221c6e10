// vxhost show: a host file field by field, its layout picked by its name.
#pragma once

#include <string>

#include "host_field_table.h"
#include "host_file_options.h"

namespace vxhost {

// The record kind that a file's name says (PCEDOOR.DA*, EXPRESS.CF*, CONFER.CFG,
// BBS.DAT, whatever the case and directory); false for any other name.
bool KindFromName(const std::string& path, RecordKind* kind);

// Appends the listing of the file at `path` to `out`.
bool ShowFile(const std::string& path, std::string* out, Failure* failure);

}  // namespace vxhost
