// The line settings as text.
#include "pc/host/lines/serial_line.h"

// Joins the settings into one text; a stopHalfBits other than 3 or 4 reads as "1".
std::string HostLineSettingsText(const HostLineSettings& settings) {
  const char* stop = settings.stopHalfBits == 3 ? "1.5" : settings.stopHalfBits == 4 ? "2" : "1";
  return std::to_string(settings.baud) + " " + std::to_string(settings.dataBits) + settings.parity +
         stop;
}
