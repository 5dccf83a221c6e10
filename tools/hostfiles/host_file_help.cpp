#include "host_file_help.h"

#include "host_field_table.h"

namespace vxhost {

namespace {

constexpr char kUsage[] =
    "usage: vxhost node DIR N [FIELD OPTIONS]   make or change PCEDOOR.DA<N> and EXPRESS.CF<N>\n"
    "       vxhost drop FILE [--size BYTES] [DROP OPTIONS]\n"
    "       vxhost config FILE [--size BYTES] [CONFIG OPTIONS]\n"
    "       vxhost confer FILE [--record R] [CONFERENCE OPTIONS]\n"
    "       vxhost bbsdat FILE [BBS.DAT OPTIONS]\n"
    "       vxhost show FILE...\n"
    "\n"
    "A file that exists is changed field by field; every other byte stays as it is. A new\n"
    "file starts as one record of zero bytes. --size cuts or pads the file to BYTES (for a\n"
    "file shorter than a record). confer changes record R (from 0; default: a new record at\n"
    "the end); conference 0 and 1 read record 0, conference n record n-1.\n"
    "Numbers are decimal (010 is ten). Texts are code page 437 bytes: \\xNN is any byte, \\e\n"
    "is ESC, \\\\ is one backslash; any other backslash is itself (C:\\PCE\\).\n"
    "show picks the layout from the name: PCEDOOR.DA*, EXPRESS.CF*, CONFER.CFG, BBS.DAT.\n"
    "Only the record in question is read of a regular file; of anything else (a device, a\n"
    "FIFO) one record and one byte at most.\n"
    "\n"
    "Exit status (as for pcetrans): 0 done, 1 a file cannot be read or written (nothing is\n"
    "left half-written), 2 wrong usage.\n";

}  // namespace

// The field options of every record kind come from the field table, so that the help
// never leaves one out.
std::string HelpText() {
  std::string help = kUsage;
  const RecordKind kinds[] = {RecordKind::Drop, RecordKind::Config, RecordKind::Conference,
                              RecordKind::BbsStats};
  for (RecordKind kind : kinds) {
    help += std::string("\n") + RecordName(kind) + " options:\n";
    for (const HostField& field : HostFields()) {
      if (field.kind != kind) continue;
      const std::string option = std::string("  --") + field.option +
                                 (field.count > 1 ? " I=" : " ") +
                                 (field.type == FieldType::Text ? "TEXT" : "N");
      help += option;
      help += std::string(option.size() < 30 ? 30 - option.size() : 1, ' ');
      help += field.label;
      if (field.count > 1) help += " entry I (from 0)";
      help += "\n";
    }
  }
  return help;
}

}  // namespace vxhost
