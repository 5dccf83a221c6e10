// pcetrans: shows a transfer record file. See pcetrans --help.
#include "pcetrans_command.h"
#include "tool_output.h"

int main(int argc, char** argv) {
  return toolcommon::RunOnStandardOutput("pcetrans", pcetrans::RunPcetrans, argc, argv,
                                         pcetrans::ExitCode::BadFile);
}
