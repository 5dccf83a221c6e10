// The FOSSIL driver: every port operation passed to a resident FOSSIL driver through
// interrupt 14h.
#pragma once

// Fills the operation table with the FOSSIL driver's operations (slot 11 stays as it was).
void InstallFossilDriver();
