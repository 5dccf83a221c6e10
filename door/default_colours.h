// The six BbsColour texts of the node configuration when no configuration file was read.
#pragma once

void FillDefaultColours();
