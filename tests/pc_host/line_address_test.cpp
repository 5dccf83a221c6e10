// The forms of a PCSIM_LINE<n> value: what each names, and what is wrong with a bad one.
#include "pc/host/machine/line_address.h"

#include <gtest/gtest.h>

namespace {

TEST(LineAddressTest, EachFormNamesItsConnection) {
  struct Case {
    const char* value;
    HostLineKind kind;
    const char* host;
    uint16_t port;
    int fd;
    const char* path;
    bool telnet;
  } cases[] = {
      {"script:caller.txt", HostLineKind::Script, "", 0, -1, "caller.txt", false},
      {"script:a,telnet", HostLineKind::Script, "", 0, -1, "a,telnet", false},
      {"tcp-listen:2323", HostLineKind::TcpListen, "127.0.0.1", 2323, -1, "", false},
      {"tcp-listen:0.0.0.0:23,telnet", HostLineKind::TcpListen, "0.0.0.0", 23, -1, "", true},
      {"tcp-listen:[::1]:2323", HostLineKind::TcpListen, "::1", 2323, -1, "", false},
      {"tcp-listen:0", HostLineKind::TcpListen, "127.0.0.1", 0, -1, "", false},
      {"tcp:bbs.example:65535", HostLineKind::Tcp, "bbs.example", 65535, -1, "", false},
      {"tcp:127.0.0.1:23,telnet", HostLineKind::Tcp, "127.0.0.1", 23, -1, "", true},
      {"fd:0,telnet", HostLineKind::Fd, "", 0, 0, "", true},
      {"fd:17", HostLineKind::Fd, "", 0, 17, "", false},
      {"pty", HostLineKind::Pty, "", 0, -1, "", false},
      {"pty:/tmp/com1", HostLineKind::Pty, "", 0, -1, "/tmp/com1", false},
      {"device:/dev/ttyS0", HostLineKind::Device, "", 0, -1, "/dev/ttyS0", false},
  };
  for (const Case& c : cases) {
    HostLineAddress address;
    std::string why;
    ASSERT_TRUE(HostParseLineAddress(c.value, &address, &why)) << c.value << ": " << why;
    EXPECT_EQ(address.kind, c.kind) << c.value;
    EXPECT_EQ(address.host, c.host) << c.value;
    EXPECT_EQ(address.port, c.port) << c.value;
    EXPECT_EQ(address.fd, c.fd) << c.value;
    EXPECT_EQ(address.path, c.path) << c.value;
    EXPECT_EQ(address.telnet, c.telnet) << c.value;
  }
}

TEST(LineAddressTest, AMalformedValueSaysWhatIsWrong) {
  struct Case {
    const char* value;
    const char* why;
  } cases[] = {
      {"tcp:2323", "no host before the port"},
      {"tcp::2323", "no host before the port"},
      {"tcp:host:0", "\"0\" is not a port number from 1 to 65535"},
      {"tcp:host:65536", "\"65536\" is not a port number"},
      {"tcp:host:", "\"\" is not a port number"},
      {"tcp-listen::23", "no host before the port"},
      {"tcp-listen:telnet", "\"telnet\" is not a port number from 0 to 65535"},
      {"tcp-listen:23,binary", "\"23,binary\" is not a port number"},
      {"fd:", "\"\" is not a descriptor number"},
      {"fd:-1", "\"-1\" is not a descriptor number"},
      {"fd:stdin", "\"stdin\" is not a descriptor number"},
      {"pty:", "nothing after the colon"},
      {"pty:,telnet", "\",telnet\" is not allowed"},
      {"device:", "nothing after the colon"},
      {"device:/dev/ttyS0,telnet", "\",telnet\" is not allowed"},
      {"ptyx", "not a connection (script:<file>, tcp-listen:[<address>:]<port>, "},
      {"TCP:host:23", "not a connection"},
  };
  for (const Case& c : cases) {
    HostLineAddress address;
    std::string why;
    EXPECT_FALSE(HostParseLineAddress(c.value, &address, &why)) << c.value;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.value << " gave: " << why;
  }
}

}  // namespace
