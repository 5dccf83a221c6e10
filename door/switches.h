// The door's command-line switches, from argument FirstSwitchArg on. Between its two
// passes it sets BbsDir and reads the host's per-node files.
#pragma once

void ParseSwitches();
