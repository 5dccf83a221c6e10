// The machine's configuration from the environment: every PCSIM_ variable read here, once,
// and checked before anything runs.
#include "pc/host/machine/machine_config.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "pc/host/machine/civil_date.h"
#include "pc/host/machine/line_address.h"
#include "pc/host/machine/message.h"
#include "pc/host/machine/number_reader.h"

namespace {

struct UartName {
  const char* name;
  HostUartType type;
};

// Names are compared exactly, case included, so "16550a" is an unknown type.
constexpr UartName kUartNames[] = {
    {"8250B", HostUartType::U8250B}, {"16450", HostUartType::U16450},
    {"16550", HostUartType::U16550}, {"16550A", HostUartType::U16550A},
    {"none", HostUartType::None},
};

// Base and IRQ of each COM port where the PC has a usual one (COM5..COM8 have none).
struct ComDefault {
  uint16_t base;
  uint8_t irq;
};
// Indexed from 0, so entry 2 is COM3. A 0 marks a missing default, which ReadCom refuses unless
// the type is none or the options fill it in.
constexpr ComDefault kComDefaults[kHostComPorts] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3},
                                                    {0, 0},     {0, 0},     {0, 0},     {0, 0}};
constexpr int kDefaultUarts = 2;  // COM1 and COM2 have a 16550A

// The UART's clock over 16: the rate of divisor 1.
constexpr uint32_t kMaxBaud = 115200;
constexpr uint32_t kMostDivisor = 0xFFFF;
// IRQ 0 and 1 belong to the PC's timer and keyboard. Starting at 2 also leaves 0 free to mean that
// no IRQ is known.
constexpr uint8_t kLowestIrq = 2;
constexpr uint8_t kHighestIrq = 15;
// A UART takes eight consecutive ports, so the highest base is 10000h - 8 = FFF8h, with its last
// register at FFFFh.
constexpr uint32_t kUartPorts = 8;
// A DOS date keeps the year in seven bits counted from 1980, so the last is 1980 + 127 = 2107.
constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;

const char kComFormat[] = "<type>[,base=<hex>][,irq=<n>][,baud=<rate>]";

// A variable's value, or null when it is unset.
const char* Variable(const std::string& name) {
  // The text belongs to the environment: callers must not free or change it.
  return std::getenv(name.c_str());
}

// Collects the first error: "PCSIM_COM1: "x": what is wrong".
struct Errors {
  std::string* out;
  // Returns false so that a reader can fail in one statement. It overwrites `out`, so the first
  // error survives only because the readers stop after a failure. The value is escaped here but
  // `what` is not: callers escape what they quote in it.
  bool Fail(const std::string& variable, const char* value, const std::string& what) {
    *out = variable + "=\"" + HostEscaped(value) + "\": " + what;
    return false;
  }
};

// The most digits of a number in a value (an IRQ, a rate, a port number).
constexpr size_t kDecimalDigits = 9;
// The most digits of a port address in hex.
constexpr size_t kBaseDigits = 4;

// Empty pieces are kept and the result has at least one element, so parts[0] exists: "" gives one
// empty piece, "16450," gives "16450" and "".
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    // For the last piece `at` is npos, and substr cuts the oversized count to the end of the text.
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// One "key=value" of PCSIM_COM<n> into `com`; an error text, or "" when it is good.
std::string ReadComOption(const std::string& option, HostComConfig* com, unsigned* seen) {
  // Only the first = splits; a further one stays in the value, where the number readers refuse it.
  const size_t equals = option.find('=');
  if (equals == std::string::npos) return "\"" + option + "\" is not <key>=<value>";
  const std::string key = option.substr(0, equals);
  const std::string value = option.substr(equals + 1);
  static const char* const kKeys[] = {"base", "irq", "baud"};
  // One bit for each key (base 1, irq 2, baud 4). `seen` carries them between the calls for one
  // port to catch a repeat; 0 after the loop means an unknown key.
  unsigned bit = 0;
  for (unsigned i = 0; i < 3; ++i)
    if (key == kKeys[i]) bit = 1u << i;
  if (bit == 0) return "unknown setting \"" + key + "\" (base, irq or baud)";
  if (*seen & bit) return key + " is given twice";
  *seen |= bit;
  uint32_t number = 0;
  if (key == "base") {
    // 0 is no address: the port would count as one without a UART.
    if (!HostReadHex(value, kBaseDigits, &number) || number == 0 || number > 0x10000 - kUartPorts)
      return "base \"" + value + "\" is not a port address in hex (e.g. 2E8) from 1 to FFF8";
    // The range check leaves at most FFF8h, so the cast loses nothing.
    com->base = static_cast<uint16_t>(number);
  } else if (key == "irq") {
    if (!HostReadDecimal(value, kDecimalDigits, &number) || number < kLowestIrq ||
        number > kHighestIrq)
      return "irq \"" + value + "\" is not an IRQ from 2 to 15";
    com->irq = static_cast<uint8_t>(number);
  } else {
    // The divisor latch holds 16 bits, so the lowest rate is 2 (divisor 57600).
    if (!HostReadDecimal(value, kDecimalDigits, &number) || number == 0 || number > kMaxBaud ||
        kMaxBaud % number != 0 || kMaxBaud / number > kMostDivisor)
      return "baud \"" + value +
             "\" is not a rate from 2 to 115200 that divides 115200 (e.g. 2400, 38400)";
    // A whole divisor is required: 38400 gives 3, while 50000 leaves 15200 over and is refused.
    com->baud = number;
  }
  return "";
}

// An unset variable keeps the defaults already in `com`. A set one replaces type, base and IRQ,
// but the rate only with baud=. For COM3, "16450,irq=5" gives base 3E8h, IRQ 5 and 38400 bps. An
// empty value does not count as unset here: it fails as an unknown type.
bool ReadCom(int index, HostComConfig* com, Errors* errors) {
  const std::string variable = "PCSIM_COM" + std::to_string(index + 1);
  const char* value = Variable(variable);
  if (value == nullptr) return true;
  const std::vector<std::string> parts = Split(value, ',');
  bool known = false;
  for (const UartName& name : kUartNames)
    if (parts[0] == name.name) {
      com->type = name.type;
      known = true;
    }
  if (!known)
    return errors->Fail(variable, value,
                        "unknown UART type (8250B, 16450, 16550, 16550A or none); the format "
                        "is " +
                            std::string(kComFormat));
  // The usual address goes in before the options so that they can override it. COM3 and COM4
  // depend on this, as the defaults leave theirs at 0.
  com->base = kComDefaults[index].base;
  com->irq = kComDefaults[index].irq;
  unsigned seen = 0;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string problem = ReadComOption(parts[i], com, &seen);
    if (!problem.empty()) return errors->Fail(variable, value, HostEscaped(problem));
  }
  // This has to wait for the last option: COM5 with only base= still has IRQ 0 and is refused.
  if (com->type != HostUartType::None && (com->base == 0 || com->irq == 0))
    return errors->Fail(variable, value, "this port has no usual address: give base= and irq=");
  return true;
}

// The parse here is only a check; the text itself is stored, and CheckTimeOfLines parses it again.
// An empty value counts as unset.
bool ReadLine(int index, HostComConfig* com, Errors* errors) {
  const std::string variable = "PCSIM_LINE" + std::to_string(index + 1);
  const char* value = Variable(variable);
  if (value == nullptr || *value == '\0') return true;
  HostLineAddress address;
  std::string why;
  if (!HostParseLineAddress(value, &address, &why))
    return errors->Fail(variable, value, HostEscaped(why));
  com->line = value;
  return true;
}

// A real caller's connection runs with the wall clock: in virtual time waits would end
// at once and the caller would find every time-out expired before a key could arrive.
bool CheckTimeOfLines(const HostMachineConfig& config, Errors* errors) {
  if (!config.virtualTime) return true;
  for (int i = 0; i < kHostComPorts; ++i) {
    HostLineAddress address;
    std::string why;
    const std::string& line = config.com[i].line;
    if (line.empty() || !HostParseLineAddress(line, &address, &why) ||
        !HostLineIsConnection(address))
      continue;
    return errors->Fail("PCSIM_TIME", "virtual",
                        "PCSIM_LINE" + std::to_string(i + 1) + "=\"" + HostEscaped(line) +
                            "\" is a real connection, which needs real time (PCSIM_TIME=real)");
  }
  return true;
}

// Ports are appended in the order given. An empty piece, as in "1,", fails the whole list.
bool ReadFossil(HostMachineConfig* config, Errors* errors) {
  const char* value = Variable("PCSIM_FOSSIL");
  if (value == nullptr || *value == '\0') return true;
  for (const std::string& part : Split(value, ',')) {
    uint32_t number = 0;
    if (!HostReadDecimal(part, kDecimalDigits, &number) || number < 1 || number > kHostComPorts)
      return errors->Fail("PCSIM_FOSSIL", value, "not a list of COM port numbers 1 to 8");
    config->fossilPorts.push_back(static_cast<uint8_t>(number));
  }
  return true;
}

// "real" needs no assignment, since the defaults leave virtualTime false.
bool ReadTime(HostMachineConfig* config, Errors* errors) {
  const char* value = Variable("PCSIM_TIME");
  if (value == nullptr || *value == '\0' || std::strcmp(value, "real") == 0) return true;
  if (std::strcmp(value, "virtual") == 0) {
    config->virtualTime = true;
    return true;
  }
  return errors->Fail("PCSIM_TIME", value, "not virtual or real");
}

// `count` decimal digits at `text[at]`.
bool ReadDigits(const char* text, size_t at, size_t count, int* value) {
  uint32_t number = 0;
  // Exactly `count` digits must stand there. The caller checks the length of the text first, as
  // nothing here stops at its end.
  if (!HostReadDecimal(std::string_view(text + at, count), count, &number)) return false;
  *value = static_cast<int>(number);
  return true;
}

// The distance from the first of this month to the first of the next, which takes in leap years:
// February 2024 gives 29. For December, 12 % 12 + 1 is January and the year moves on by one.
// `month` must already be 1 to 12.
int DaysInMonth(int year, int month) {
  return static_cast<int>(CivilDaysFromDate(month == 12 ? year + 1 : year, month % 12 + 1, 1) -
                          CivilDaysFromDate(year, month, 1));
}

// Nothing is stored in `config` until the shape, the year and the date have all passed.
bool ReadClock(HostMachineConfig* config, Errors* errors) {
  const char* value = Variable("PCSIM_CLOCK");
  if (value == nullptr || *value == '\0') return true;
  // "YYYY-MM-DD HH:MM:SS"
  static const char kShape[] = "0000-00-00 00:00:00";
  const size_t length = std::strlen(value);
  // sizeof counts the closing NUL, so the length wanted is 19. It is settled before anything
  // indexes the text.
  bool shaped = length == sizeof kShape - 1;
  // A 0 in the shape lets any character through; ReadDigits then insists on a digit. The
  // separators must match exactly.
  for (size_t i = 0; shaped && i < length; ++i)
    if (kShape[i] != '0' && value[i] != kShape[i]) shaped = false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  shaped = shaped && ReadDigits(value, 0, 4, &year) && ReadDigits(value, 5, 2, &month) &&
           ReadDigits(value, 8, 2, &day) && ReadDigits(value, 11, 2, &hour) &&
           ReadDigits(value, 14, 2, &minute) && ReadDigits(value, 17, 2, &second);
  if (!shaped) return errors->Fail("PCSIM_CLOCK", value, "not YYYY-MM-DD HH:MM:SS");
  if (year < kFirstDosYear || year > kLastDosYear)
    return errors->Fail("PCSIM_CLOCK", value, "DOS dates run from 1980-01-01 to 2107-12-31");
  // The month is tested before DaysInMonth uses it. The time needs no lower bounds, because a sign
  // is not a digit and so never gets this far.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return errors->Fail("PCSIM_CLOCK", value, "no such date or time");
  config->clockSet = true;
  config->year = year;
  config->month = month;
  config->day = day;
  config->hour = hour;
  config->minute = minute;
  config->second = second;
  return true;
}

}  // namespace

// Assigning a fresh configuration first drops whatever the caller's object held, fossil ports and
// drives included.
void HostDefaultMachineConfig(HostMachineConfig* config) {
  *config = HostMachineConfig{};
  for (int i = 0; i < kDefaultUarts; ++i) {
    config->com[i].type = HostUartType::U16550A;
    config->com[i].base = kComDefaults[i].base;
    config->com[i].irq = kComDefaults[i].irq;
  }
}

HostMachineConfig HostTestMachineConfig() {
  HostMachineConfig config;
  HostDefaultMachineConfig(&config);
  config.virtualTime = true;
  return config;
}

// Stops at the first malformed value, which leaves `config` partly filled, so it must not be used
// after false. PCSIM_TIME is read after the lines and before CheckTimeOfLines, which needs both.
bool HostReadMachineConfig(HostMachineConfig* config, std::string* error) {
  HostDefaultMachineConfig(config);
  Errors errors{error};
  for (int i = 0; i < kHostComPorts; ++i) {
    HostComConfig& com = config->com[i];
    if (!ReadCom(i, &com, &errors) || !ReadLine(i, &com, &errors)) return false;
    if (const char* capture = Variable("PCSIM_CAPTURE" + std::to_string(i + 1)))
      com.capture = capture;
  }
  if (!ReadFossil(config, &errors) || !ReadTime(config, &errors) ||
      !CheckTimeOfLines(*config, &errors) || !ReadClock(config, &errors))
    return false;
  // The screen, trace and drive values are taken as they stand, with no check here.
  if (const char* screen = Variable("PCSIM_SCREEN")) config->screenDump = screen;
  if (const char* trace = Variable("PCSIM_TRACE")) config->trace = trace;
  // The letter in the name is a capital: drive 2 reads PCSIM_DRIVE_C.
  for (int drive = 0; drive < 26; ++drive)
    if (const char* mapped = Variable(std::string("PCSIM_DRIVE_") + static_cast<char>('A' + drive)))
      config->drives[drive] = mapped;
  return true;
}
