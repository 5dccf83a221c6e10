// The four-line box with which a door introduces itself on the local screen.
#pragma once

#include "runtime/short_string.h"

void ShowHeaderBox(const ShortStringBase& title, const ShortStringBase& credit);
