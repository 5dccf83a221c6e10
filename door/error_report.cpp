#include "door/error_report.h"

void RunTimeErrorReport() {}
void ErrorText(uint8_t) {}
