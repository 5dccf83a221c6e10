#include "door/header_box.h"

#include "door/write_local.h"

void ShowHeaderBox(const ShortStringBase& title, const ShortStringBase& credit) {
  WriteLocal(title);
  WriteLocal(credit);
}
