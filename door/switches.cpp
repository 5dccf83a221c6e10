#include "door/switches.h"

void ParseSwitches() {}
