// The machine's configuration from the environment: defaults, the COM ports' settings,
// time and clock, and the messages for malformed values.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/host/machine/machine_config.h"

namespace {

// Sets variables for one test and takes them away again.
class MachineConfigTest : public ::testing::Test {
 protected:
  // Starts from an environment without any PCSIM_ variable.
  void SetUp() override {
    std::vector<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      if (text.compare(0, 6, "PCSIM_") == 0) names.push_back(text.substr(0, text.find('=')));
    }
    for (const std::string& name : names) unsetenv(name.c_str());
  }
  void TearDown() override {
    for (const std::string& name : set_) unsetenv(name.c_str());
  }
  void Set(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
    set_.push_back(name);
  }
  // Reads with only `name` set to `value`; the error text, "" when it was good.
  std::string ReadWith(const std::string& name, const std::string& value,
                       HostMachineConfig* config) {
    Set(name, value);
    std::string error;
    const bool good = HostReadMachineConfig(config, &error);
    unsetenv(name.c_str());
    EXPECT_EQ(good, error.empty()) << name << "=" << value;
    return error;
  }

 private:
  std::vector<std::string> set_;
};

TEST_F(MachineConfigTest, DefaultsAreTwo16550AAt38400AndRealTime) {
  HostMachineConfig config;
  std::string error;
  ASSERT_TRUE(HostReadMachineConfig(&config, &error)) << error;
  EXPECT_EQ(config.com[0].type, HostUartType::U16550A);
  EXPECT_EQ(config.com[0].base, 0x3F8);
  EXPECT_EQ(config.com[0].irq, 4);
  EXPECT_EQ(config.com[0].baud, 38400u);
  EXPECT_EQ(config.com[1].type, HostUartType::U16550A);
  EXPECT_EQ(config.com[1].base, 0x2F8);
  EXPECT_EQ(config.com[1].irq, 3);
  for (int i = 2; i < kHostComPorts; ++i) EXPECT_EQ(config.com[i].type, HostUartType::None) << i;
  EXPECT_FALSE(config.virtualTime);
  EXPECT_FALSE(config.clockSet);
  EXPECT_TRUE(config.fossilPorts.empty());
}

struct ComCase {
  const char* variable;
  const char* value;
  int port;  // 0-based
  HostUartType type;
  uint16_t base;
  uint8_t irq;
  uint32_t baud;
};

TEST_F(MachineConfigTest, GoodComSettings) {
  const ComCase cases[] = {
      {"PCSIM_COM1", "8250B", 0, HostUartType::U8250B, 0x3F8, 4, 38400},
      {"PCSIM_COM1", "16450,baud=2400", 0, HostUartType::U16450, 0x3F8, 4, 2400},
      {"PCSIM_COM2", "16550,irq=5,base=2e8", 1, HostUartType::U16550, 0x2E8, 5, 38400},
      {"PCSIM_COM2", "none", 1, HostUartType::None, 0x2F8, 3, 38400},
      {"PCSIM_COM3", "16550A", 2, HostUartType::U16550A, 0x3E8, 4, 38400},
      {"PCSIM_COM4", "16550A,baud=115200", 3, HostUartType::U16550A, 0x2E8, 3, 115200},
      {"PCSIM_COM8", "16550A,base=2E8,irq=15,baud=50", 7, HostUartType::U16550A, 0x2E8, 15, 50},
      {"PCSIM_COM3", "8250B,base=1,irq=2,baud=2", 2, HostUartType::U8250B, 0x1, 2, 2},
  };
  for (const ComCase& c : cases) {
    HostMachineConfig config;
    EXPECT_EQ(ReadWith(c.variable, c.value, &config), "");
    const HostComConfig& com = config.com[c.port];
    EXPECT_EQ(com.type, c.type) << c.value;
    EXPECT_EQ(com.base, c.base) << c.value;
    EXPECT_EQ(com.irq, c.irq) << c.value;
    EXPECT_EQ(com.baud, c.baud) << c.value;
  }
}

struct BadCase {
  const char* variable;
  const char* value;
  const char* message;
};

TEST_F(MachineConfigTest, MalformedValuesAreNamedWithWhatIsWrong) {
  const BadCase cases[] = {
      {"PCSIM_COM1", "", "PCSIM_COM1=\"\": unknown UART type"},
      {"PCSIM_COM1", "16550B", "PCSIM_COM1=\"16550B\": unknown UART type"},
      {"PCSIM_COM1", "16550a", "unknown UART type"},
      {"PCSIM_COM1", "16550A,", "\"\" is not <key>=<value>"},
      {"PCSIM_COM1", "16550A,base", "\"base\" is not <key>=<value>"},
      {"PCSIM_COM1", "16550A,speed=9600", "unknown setting \"speed\""},
      {"PCSIM_COM1", "16550A,irq=4,irq=3", "irq is given twice"},
      {"PCSIM_COM1", "16550A,base=3F8h", "base \"3F8h\" is not a port address"},
      {"PCSIM_COM1", "16550A,base=0x3F8", "base \"0x3F8\" is not a port address"},
      {"PCSIM_COM1", "16550A,base=FFF9", "base \"FFF9\" is not a port address"},
      {"PCSIM_COM1", "16550A,base=", "base \"\" is not a port address"},
      {"PCSIM_COM1", "16550A,base=0,irq=4", "base \"0\" is not a port address"},
      {"PCSIM_COM2", "16550A,irq=1", "irq \"1\" is not an IRQ from 2 to 15"},
      {"PCSIM_COM2", "16550A,irq=16", "irq \"16\" is not an IRQ"},
      {"PCSIM_COM2", "16550A,irq=-3", "irq \"-3\" is not an IRQ"},
      {"PCSIM_COM2", "16550A,baud=0", "baud \"0\" is not a rate"},
      {"PCSIM_COM2", "16550A,baud=1", "baud \"1\" is not a rate from 2 to 115200"},
      {"PCSIM_COM2", "16550A,baud=110", "baud \"110\" is not a rate"},
      {"PCSIM_COM2", "16550A,baud=230400", "baud \"230400\" is not a rate"},
      {"PCSIM_COM2", "16550A,baud=99999999999", "baud \"99999999999\" is not a rate"},
      {"PCSIM_COM5", "16550A", "no usual address: give base= and irq="},
      {"PCSIM_COM5", "16550A,base=2E8", "no usual address"},
      {"PCSIM_LINE1", "tcp:1234", "PCSIM_LINE1=\"tcp:1234\": no host before the port"},
      {"PCSIM_LINE1", "serial:/dev/ttyS0", "not a connection (script:<file>, tcp-listen:"},
      {"PCSIM_LINE2", "script:", "nothing after the colon"},
      {"PCSIM_FOSSIL", "9", "PCSIM_FOSSIL=\"9\": not a list of COM port numbers 1 to 8"},
      {"PCSIM_FOSSIL", "1,,2", "not a list of COM port numbers"},
      {"PCSIM_TIME", "Virtual", "PCSIM_TIME=\"Virtual\": not virtual or real"},
      {"PCSIM_TIME", "fast", "not virtual or real"},
      {"PCSIM_CLOCK", "1996-03-02", "PCSIM_CLOCK=\"1996-03-02\": not YYYY-MM-DD HH:MM:SS"},
      {"PCSIM_CLOCK", "1996-3-2 09:05:07", "not YYYY-MM-DD HH:MM:SS"},
      {"PCSIM_CLOCK", "1996-03-02 09:05:07 ", "not YYYY-MM-DD HH:MM:SS"},
      {"PCSIM_CLOCK", "1996-03-02T09:05:07", "not YYYY-MM-DD HH:MM:SS"},
      {"PCSIM_CLOCK", "+996-03-02 09:05:07", "not YYYY-MM-DD HH:MM:SS"},
      {"PCSIM_CLOCK", "1979-12-31 23:59:59", "DOS dates run from 1980-01-01 to 2107-12-31"},
      {"PCSIM_CLOCK", "2108-01-01 00:00:00", "DOS dates run from"},
      {"PCSIM_CLOCK", "2263-01-01 00:00:00", "DOS dates run from"},
      {"PCSIM_CLOCK", "1996-02-30 12:00:00", "no such date or time"},
      {"PCSIM_CLOCK", "1900-02-29 12:00:00", "DOS dates run from"},
      {"PCSIM_CLOCK", "2100-02-29 12:00:00", "no such date or time"},
      {"PCSIM_CLOCK", "1996-13-01 12:00:00", "no such date or time"},
      {"PCSIM_CLOCK", "1996-04-31 12:00:00", "no such date or time"},
      {"PCSIM_CLOCK", "1996-03-02 24:00:00", "no such date or time"},
      {"PCSIM_CLOCK", "1996-03-02 23:60:00", "no such date or time"},
      {"PCSIM_CLOCK", "1996-03-02 23:59:60", "no such date or time"},
  };
  for (const BadCase& c : cases) {
    HostMachineConfig config;
    const std::string error = ReadWith(c.variable, c.value, &config);
    EXPECT_NE(error.find(c.message), std::string::npos)
        << c.variable << "=" << c.value << " gave: " << error;
  }
}

TEST_F(MachineConfigTest, ControlBytesInAMessageAreEscaped) {
  HostMachineConfig config;
  const std::string error = ReadWith("PCSIM_CLOCK", "\x1b[2J\x7f\xc3\xa9", &config);
  EXPECT_EQ(error, "PCSIM_CLOCK=\"\\x1B[2J\\x7F\\xC3\\xA9\": not YYYY-MM-DD HH:MM:SS");
  const std::string com = ReadWith("PCSIM_COM1", "16550A,\x1b[31m=1", &config);
  EXPECT_NE(com.find("unknown setting \"\\x1B[31m\""), std::string::npos) << com;
  for (char ch : error + com) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20);
}

TEST_F(MachineConfigTest, TimeClockFilesAndFossilAreRead) {
  Set("PCSIM_TIME", "virtual");
  Set("PCSIM_CLOCK", "2107-12-31 23:59:59");
  Set("PCSIM_SCREEN", "/tmp/screen");
  Set("PCSIM_TRACE", "trace.txt");
  Set("PCSIM_DRIVE_C", "/srv/bbs");
  Set("PCSIM_LINE2", "script:caller.txt");
  Set("PCSIM_CAPTURE2", "sent.txt");
  Set("PCSIM_FOSSIL", "1,2");
  HostMachineConfig config;
  std::string error;
  ASSERT_TRUE(HostReadMachineConfig(&config, &error)) << error;
  EXPECT_TRUE(config.virtualTime);
  EXPECT_TRUE(config.clockSet);
  EXPECT_EQ(config.year, 2107);
  EXPECT_EQ(config.month, 12);
  EXPECT_EQ(config.second, 59);
  EXPECT_EQ(config.screenDump, "/tmp/screen");
  EXPECT_EQ(config.trace, "trace.txt");
  EXPECT_EQ(config.drives[2], "/srv/bbs");
  EXPECT_EQ(config.com[1].line, "script:caller.txt");
  EXPECT_EQ(config.com[1].capture, "sent.txt");
  EXPECT_EQ(config.fossilPorts, (std::vector<uint8_t>{1, 2}));
  Set("PCSIM_TIME", "real");
  Set("PCSIM_CLOCK", "1980-01-01 00:00:00");
  ASSERT_TRUE(HostReadMachineConfig(&config, &error)) << error;
  EXPECT_FALSE(config.virtualTime);
  EXPECT_EQ(config.year, 1980);
  Set("PCSIM_TIME", "");
  ASSERT_TRUE(HostReadMachineConfig(&config, &error)) << error;
  EXPECT_FALSE(config.virtualTime);
}

}  // namespace
