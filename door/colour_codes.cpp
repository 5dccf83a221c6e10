#include "door/colour_codes.h"

void ReplacePipeCodes(ShortStringBase&) {}
void ReplaceAtCodes(ShortStringBase&) {}
