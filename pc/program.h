// The program's entry. The platform sets itself up and calls it once; it ends the run
// with Halt and so does not return.
#pragma once

void ProgramMain();
