// The top and bottom lines of the converter's two boxes: the banner and the totals box.
#pragma once

constexpr char kTopFrame[] =
    ".-----------------------------------------------------------------------------.";
constexpr char kBottomFrame[] =
    "`-----------------------------------------------------------------------------'";
static_assert(sizeof kTopFrame - 1 == 79 && sizeof kBottomFrame - 1 == 79, "frames are 79");
