// A serial device behind a port (PCSIM_LINE<n>=device:<path>), with a pseudo-terminal's
// slave as the device and the test on its master: raw bytes both ways, the port's rate and
// framing on the terminal, the device's own settings back at the end, the hang-up of the
// far side, and names that are no terminal refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "pc/host/board/machine.h"
#include "pc/host/lines/connection.h"
#include "pc/host/lines/device_connection.h"
#include "pc/host/machine/clock.h"
#include "tests/support/read_within.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kWaitMillis = 2000;

class DeviceConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = name;
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    connection_.reset();
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  void Open(HostTrace* trace = nullptr) {
    std::string error;
    connection_ = HostOpenDevice(path_, &error, trace);
    ASSERT_NE(connection_, nullptr) << error;
  }
  termios Terminal() const {
    termios settings;
    EXPECT_EQ(tcgetattr(slave_, &settings), 0);
    return settings;
  }
  void CloseMaster() {
    close(master_);
    master_ = -1;
  }
  // What the connection reads within the wait, up to `size` bytes.
  std::string ReadFromDevice(size_t size) {
    std::string bytes;
    const uint64_t deadline = HostMonotonicNanos() + kWaitMillis * 1000000ULL;
    while (bytes.size() < size && HostMonotonicNanos() < deadline) {
      pollfd ready = {connection_->WaitFd(), POLLIN, 0};
      poll(&ready, 1, 10);
      uint8_t buffer[64];
      const long n = connection_->Read(buffer, sizeof buffer);
      if (n < 0) break;
      bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    }
    return bytes;
  }
  // What the master reads within the wait, up to `size` bytes.
  std::string ReadFromMaster(size_t size) { return ReadWithin(master_, size, kWaitMillis); }
  // The modem lines once the connection has seen the far side go, within the wait.
  uint8_t ModemLinesAfterHangUp() {
    const uint64_t deadline = HostMonotonicNanos() + kWaitMillis * 1000000ULL;
    uint8_t lines = connection_->ModemLines();
    while ((lines & HostModemLine::Dcd) != 0 && HostMonotonicNanos() < deadline) {
      usleep(1000);
      lines = connection_->ModemLines();
    }
    return lines;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  termios original_;
  std::unique_ptr<HostConnection> connection_;
};

TEST_F(DeviceConnectionTest, TerminalIsRawWhileOpenAndAsBeforeAfter) {
  Open();
  const termios raw = Terminal();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP | INPCK), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cflag & (CLOCAL | HUPCL | CRTSCTS), 0u) << "carrier is the device's";
  EXPECT_EQ(raw.c_cflag & CREAD, static_cast<tcflag_t>(CREAD));
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  connection_->ApplySettings(HostLineSettings{2400, 7, 'E', 4});
  connection_.reset();
  const termios after = Terminal();
  EXPECT_EQ(after.c_iflag, original_.c_iflag);
  EXPECT_EQ(after.c_oflag, original_.c_oflag);
  EXPECT_EQ(after.c_cflag, original_.c_cflag);
  EXPECT_EQ(after.c_lflag, original_.c_lflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&original_));
}

constexpr tcflag_t kFraming = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

TEST(DeviceLine, RateAndFramingAreTheTerminalsNearest) {
  struct Case {
    HostLineSettings settings;
    speed_t speed;
    uint32_t rate;
    tcflag_t framing;
  };
  const Case cases[] = {
      {HostLineSettings{2400, 8, 'N', 2}, B2400, 2400, CS8},
      {HostLineSettings{38400, 7, 'E', 2}, B38400, 38400, CS7 | PARENB},
      {HostLineSettings{1200, 7, 'O', 4}, B1200, 1200, CS7 | PARENB | PARODD | CSTOPB},
      {HostLineSettings{9600, 8, 'M', 2}, B9600, 9600, CS8 | PARENB | CMSPAR | PARODD},
      {HostLineSettings{9600, 8, 'S', 2}, B9600, 9600, CS8 | PARENB | CMSPAR},
      {HostLineSettings{110, 5, 'N', 3}, B110, 110, CS5 | CSTOPB},
      {HostLineSettings{115200, 6, 'N', 4}, B115200, 115200, CS6 | CSTOPB},
      {HostLineSettings{300, 8, 'N', 2}, B300, 300, CS8},
      // No exact speed: the nearest by ratio (divisors 7, 4, 8 and 0).
      {HostLineSettings{16457, 8, 'N', 2}, B19200, 19200, CS8},
      {HostLineSettings{28800, 8, 'N', 2}, B38400, 38400, CS8},
      {HostLineSettings{14400, 8, 'N', 2}, B19200, 19200, CS8},
      {HostLineSettings{1, 8, 'N', 2}, B50, 50, CS8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HostLineSettingsText(c.settings));
    termios device = {};
    device.c_cflag = CS8 | PARENB | PARODD | CMSPAR | CSTOPB | CREAD | HUPCL;
    device.c_iflag = IGNBRK;
    EXPECT_EQ(HostDeviceSetLine(c.settings, &device), c.rate);
    EXPECT_EQ(cfgetospeed(&device), c.speed);
    EXPECT_EQ(cfgetispeed(&device), c.speed);
    EXPECT_EQ(device.c_cflag & kFraming, c.framing);
    EXPECT_EQ(device.c_cflag & (CREAD | HUPCL), static_cast<tcflag_t>(CREAD | HUPCL));
    EXPECT_EQ(device.c_iflag, static_cast<tcflag_t>(IGNBRK));
  }
}

TEST(DeviceLine, ModemLinesAreTheDevicesCarrierDsrCtsAndRing) {
  struct Case {
    int tiocm;
    uint8_t lines;
  };
  const Case cases[] = {
      {0, 0},
      {TIOCM_CAR, HostModemLine::Dcd},
      {TIOCM_DSR, HostModemLine::Dsr},
      {TIOCM_CTS, HostModemLine::Cts},
      {TIOCM_RNG, HostModemLine::Ri},
      {TIOCM_DTR | TIOCM_RTS | TIOCM_LE | TIOCM_ST | TIOCM_SR, 0},  // the device's own outputs
      {TIOCM_CAR | TIOCM_DSR | TIOCM_CTS | TIOCM_RNG | TIOCM_DTR,
       HostModemLine::Dcd | HostModemLine::Dsr | HostModemLine::Cts | HostModemLine::Ri},
  };
  for (const Case& c : cases) EXPECT_EQ(HostDeviceModemLines(c.tiocm), c.lines) << c.tiocm;
}

// A pseudo-terminal keeps the speed, the stop bits and the parity's kind, but always has
// eight data bits and no parity bit.
TEST_F(DeviceConnectionTest, EachChangeOfTheSettingsReachesTheTerminal) {
  struct Case {
    HostLineSettings settings;
    speed_t speed;
    tcflag_t kept;  // PARODD, CMSPAR and CSTOPB
  };
  const Case cases[] = {
      {HostLineSettings{2400, 8, 'N', 2}, B2400, 0},
      {HostLineSettings{1200, 7, 'O', 4}, B1200, PARODD | CSTOPB},
      {HostLineSettings{9600, 8, 'M', 2}, B9600, CMSPAR | PARODD},
      {HostLineSettings{16457, 8, 'N', 2}, B19200, 0},
      {HostLineSettings{38400, 8, 'N', 2}, B38400, 0},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(HostLineSettingsText(c.settings));
    connection_->ApplySettings(c.settings);
    const termios now = Terminal();
    EXPECT_EQ(cfgetospeed(&now), c.speed);
    EXPECT_EQ(now.c_cflag & (PARODD | CMSPAR | CSTOPB), c.kept);
    EXPECT_EQ(now.c_cflag & (CLOCAL | CRTSCTS), 0u);
  }
}

TEST_F(DeviceConnectionTest, RateWithoutExactSpeedIsTraced) {
  TempDir dir;
  HostMachineConfig config = HostTestMachineConfig();
  config.trace = dir.path() + "/trace.txt";
  HostMachine machine(config);
  Open(&machine.trace);
  connection_->ApplySettings(HostLineSettings{16457, 8, 'N', 2});
  connection_->ApplySettings(HostLineSettings{19200, 8, 'N', 2});
  connection_.reset();
  machine.trace.Close();
  const std::string trace = dir.Read("trace.txt");
  EXPECT_NE(
      trace.find(" " + path_ + ": the device has no speed of 16457 bps; it runs at 19200 bps"),
      std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("19200 bps;"), std::string::npos) << "an exact rate is no trace";
}

TEST_F(DeviceConnectionTest, BytesPassBothWaysUnchanged) {
  Open();
  // Every byte a terminal would otherwise take for itself: CR and LF, ^C, XON and XOFF,
  // erase, DEL, FFh and 00h.
  const std::string control("\r\n\x03\x11\x13\x08\x7f\xff\x00 AT", 12);
  ASSERT_EQ(write(master_, control.data(), control.size()), static_cast<ssize_t>(control.size()));
  EXPECT_EQ(ReadFromDevice(control.size()), control);
  EXPECT_EQ(connection_->Write(reinterpret_cast<const uint8_t*>(control.data()), control.size()),
            static_cast<long>(control.size()));
  EXPECT_EQ(ReadFromMaster(control.size()), control);
  uint8_t none[4];
  EXPECT_EQ(connection_->Read(none, sizeof none), 0) << "nothing waiting is no hang-up";
}

TEST_F(DeviceConnectionTest, FarSideClosingDropsCarrierAndEndsTheConnection) {
  Open();
  EXPECT_EQ(connection_->ModemLines(),
            HostModemLine::Dcd | HostModemLine::Dsr | HostModemLine::Cts);
  connection_->SetControl(false, false);  // the UART at start: no hang-up
  connection_->SetControl(true, true);
  EXPECT_EQ(connection_->ModemLines() & HostModemLine::Dcd, HostModemLine::Dcd);
  CloseMaster();
  EXPECT_EQ(ModemLinesAfterHangUp(), 0);
  uint8_t byte = 'A';
  EXPECT_EQ(connection_->Read(&byte, 1), -1);
  EXPECT_EQ(connection_->Write(&byte, 1), -1);
  EXPECT_EQ(connection_->WaitFd(), -1);
  connection_->ApplySettings(HostLineSettings{9600, 8, 'N', 2});  // nothing left to set
  connection_.reset();                                            // the hung-up terminal is let go
}

TEST_F(DeviceConnectionTest, FarSideGoneIsSeenByARead) {
  Open();
  CloseMaster();
  uint8_t byte;
  const uint64_t deadline = HostMonotonicNanos() + kWaitMillis * 1000000ULL;
  long n = 0;
  while (n == 0 && HostMonotonicNanos() < deadline) {
    usleep(1000);
    n = connection_->Read(&byte, 1);
  }
  EXPECT_EQ(n, -1);
  EXPECT_EQ(connection_->ModemLines(), 0);
}

TEST_F(DeviceConnectionTest, DtrDroppedHangsUpATerminalWithoutModemLines) {
  Open();
  connection_->SetControl(true, true);
  connection_->SetControl(false, true);
  EXPECT_EQ(connection_->ModemLines(), 0);
  uint8_t byte = 'A';
  EXPECT_EQ(connection_->Write(&byte, 1), -1);
}

TEST_F(DeviceConnectionTest, NameThroughASymbolicLinkIsTheDevice) {
  TempDir dir;
  const std::string link = dir.path() + "/modem";
  ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
  std::string error;
  connection_ = HostOpenDevice(link, &error);
  ASSERT_NE(connection_, nullptr) << error;
  connection_->ApplySettings(HostLineSettings{4800, 8, 'N', 2});
  const termios now = Terminal();
  EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B4800));
}

TEST(DeviceConnectionRefused, WhatIsNoTerminalIsRefusedWithTheReason) {
  TempDir dir;
  const std::string file = dir.Write("file.txt", "ATZ\r");
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = dir.path() + "/socket";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string fileLink = dir.path() + "/link";
  ASSERT_EQ(symlink(file.c_str(), fileLink.c_str()), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {file, file + ": is a regular file, not a terminal"},
      {fileLink, fileLink + ": is a regular file, not a terminal"},
      {dir.path(), dir.path() + ": is a directory, not a terminal"},
      {fifo, fifo + ": is a pipe, not a terminal"},
      {socketPath, socketPath + ": is a socket, not a terminal"},
      {"/dev/null", "/dev/null: is a character device, not a terminal"},
      {"/dev/ptmx",
       "/dev/ptmx: is a pseudo-terminal's master, not a device (a pty: line makes one)"},
      {dir.path() + "/none", dir.path() + "/none: cannot be opened (No such file or directory)"},
      {dir.path() + "/\x1b[2J",
       dir.path() + "/\\x1B[2J: cannot be opened (No such file or directory)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(HostOpenDevice(c.path, &error), nullptr) << c.path;
    EXPECT_EQ(error, c.reason);
  }
  close(listener);
  EXPECT_EQ(dir.Read("file.txt"), "ATZ\r") << "the file is left as it was";
}

}  // namespace
