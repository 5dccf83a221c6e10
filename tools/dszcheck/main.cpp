// dszcheck: shows how the converter takes a transfer log. See dszcheck --help.
#include "dszcheck_command.h"

int main(int argc, char** argv) {
  return toolcommon::RunOnStandardOutput("dszcheck", dszcheck::RunDszcheck, argc, argv,
                                         dszcheck::ExitCode::NotChecked);
}
