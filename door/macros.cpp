#include "door/macros.h"

void ReplaceMacros(ShortStringBase&) {}
