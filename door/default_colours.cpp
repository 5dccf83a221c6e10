#include "door/default_colours.h"

void FillDefaultColours() {}
