// The serial layer's start-up and exit steps. Start-up makes a failed allocation return
// empty, installs the null driver, empties the open-port table, hooks the exit step into
// the chain of exit procedures and leaves the UART driver installed. The exit step closes
// every port still open through its own driver's close.
#pragma once

void StartPortLayer();
void PortLayerExit();
