// DOS file services on host files: paths, error numbers, reading and writing, a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos_files.h"
#include "pc/host/machine/machine.h"
#include "program_run.h"

namespace {

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("Sub/Mixed.Txt", "mixed");
    dir.Write("Sub/noext", "");
    dir.Write("Top.DAT", "top");
    mkdir((dir.path() + "/Sub/Inner").c_str(), 0755);
    HostMachineConfig config = HostTestMachineConfig();
    config.drives['Q' - 'A'] = dir.path();
    HostMachineReset(config);
  }
  void TearDown() override {
    for (PcHandle handle : opened) PcFileClose(handle);
    PcHostMachineReset();
  }
  // The temporary directory with backslashes, as a DOS program would write it.
  std::string Dos(const std::string& tail) const {
    std::string path = dir.path() + "\\" + tail;
    for (char& ch : path)
      if (ch == '/') ch = '\\';
    return path;
  }
  uint16_t Open(const std::string& path, uint8_t mode, PcHandle* handle = nullptr) {
    PcHandle local = 0;
    const uint16_t error = PcFileOpen(path.c_str(), mode, &local);
    if (error == 0) opened.push_back(local);
    if (handle) *handle = local;
    return error;
  }
  uint16_t Create(const std::string& path, PcHandle* handle = nullptr) {
    PcHandle local = 0;
    const uint16_t error = PcFileCreate(path.c_str(), &local);
    if (error == 0) opened.push_back(local);
    if (handle) *handle = local;
    return error;
  }
  void Close(PcHandle handle) {
    EXPECT_EQ(PcFileClose(handle), 0);
    for (auto it = opened.begin(); it != opened.end(); ++it)
      if (*it == handle) {
        opened.erase(it);
        break;
      }
  }
  std::string ReadAll(PcHandle handle) {
    std::string text;
    char buffer[64];
    uint16_t done = 0;
    while (PcFileRead(handle, buffer, sizeof buffer, &done) == 0 && done > 0)
      text.append(buffer, done);
    return text;
  }

  TempDir dir;
  std::vector<PcHandle> opened;
};

struct PathCase {
  const char* path;  // "@" stands for the temporary directory
  uint16_t error;
};

TEST_F(DosFilesTest, PathsResolveAsOnDos) {
  const PathCase cases[] = {
      {"@\\Sub\\Mixed.Txt", 0},
      {"@\\SUB\\MIXED.TXT", 0},
      {"@/sub/mixed.txt", 0},
      {"@\\sub\\inner\\..\\MIXED.txt", 0},
      {"@\\sub\\.\\mixed.txt", 0},
      {"@\\top.dat", 0},
      {"@\\SUB\\MISSING.TXT", 2},
      {"@\\NODIR\\MIXED.TXT", 3},
      {"@\\TOP.DAT\\X", 3},
      {"Q:\\SUB\\MIXED.TXT", 0},
      {"q:sub\\mixed.txt", 0},
      {"Q:/Sub/Mixed.Txt", 0},
      {"Q:\\NODIR\\X", 3},
      {"Z:\\X", 3},
      {"Z:X", 3},
      {"@\\SUB\\", 3},
  };
  for (const PathCase& c : cases) {
    std::string path = c.path;
    if (path[0] == '@') path = Dos(path.substr(2));
    PcHandle handle;
    EXPECT_EQ(Open(path, PcOpenMode::ReadOnly | PcOpenMode::DenyNone, &handle), c.error) << path;
  }
}

TEST_F(DosFilesTest, RelativePathsStartInTheWorkingDirectory) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  PcHandle handle;
  const uint16_t error =
      Open("sub\\MIXED.TXT", PcOpenMode::ReadOnly | PcOpenMode::DenyNone, &handle);
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(ReadAll(handle), "mixed");
}

TEST_F(DosFilesTest, ANewFileGetsTheNameDosMakesInTheDirectoryFoundWhateverTheCase) {
  PcHandle handle;
  ASSERT_EQ(Create(Dos("SUB\\NewFile.Dat"), &handle), 0);
  uint16_t done;
  ASSERT_EQ(PcFileWrite(handle, "new", 3, &done), 0);
  Close(handle);
  EXPECT_EQ(dir.Read("Sub/NEWFILE.DAT"), "new");
  EXPECT_FALSE(dir.Exists("SUB"));
}

// DOS upper-cases a name and cuts it to 8.3; a second dot or a character that ends a name
// in its parsing it refuses with error 3. The
// same file is then found under the name as written.
TEST_F(DosFilesTest, NamesAreMadeAsDosMakesThem) {
  const struct {
    const char* written;
    const char* made;  // nullptr: refused with error 3
  } kCases[] = {
      {"PCETRANS.1234", "PCETRANS.123"},
      {"pcetrans.ab", "PCETRANS.AB"},
      {"LongFileName.text", "LONGFILE.TEX"},
      {"abc.", "ABC"},
      {"NoDot", "NODOT"},
      {"a+b", "A+B"},
      {"a.b.c", nullptr},
      {"a=b", nullptr},
      {"a,b", nullptr},
      {"a;b", nullptr},
      {"a[1]", nullptr},
      {"x:y", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.written);
    PcHandle handle;
    if (c.made == nullptr) {
      EXPECT_EQ(Create(Dos(c.written), &handle), 3);
      continue;
    }
    ASSERT_EQ(Create(Dos(c.written), &handle), 0);
    Close(handle);
    EXPECT_TRUE(dir.Exists(c.made));
    EXPECT_EQ(Open(Dos(c.written), PcOpenMode::ReadOnly, &handle), 0);
    Close(handle);
  }
}

TEST_F(DosFilesTest, CreatingAnExistingFileInAnotherCaseEmptiesIt) {
  PcHandle handle;
  ASSERT_EQ(Create(Dos("sub\\MIXED.TXT"), &handle), 0);
  Close(handle);
  EXPECT_TRUE(dir.Exists("Sub/Mixed.Txt"));
  EXPECT_FALSE(dir.Exists("Sub/MIXED.TXT"));
  EXPECT_EQ(dir.Read("Sub/Mixed.Txt"), "");
}

TEST_F(DosFilesTest, ErrorNumbersOfOpenAndCreate) {
  dir.Write("ro.txt", "read only");
  chmod((dir.path() + "/ro.txt").c_str(), 0444);
  PcHandle handle;
  EXPECT_EQ(Open(Dos("Sub"), PcOpenMode::ReadOnly), 5);
  EXPECT_EQ(Open(Dos("RO.TXT"), PcOpenMode::ReadWrite | PcOpenMode::DenyNone), 5);
  EXPECT_EQ(Open(Dos("RO.TXT"), PcOpenMode::WriteOnly | PcOpenMode::DenyNone), 5);
  EXPECT_EQ(Open(Dos("RO.TXT"), PcOpenMode::ReadOnly | PcOpenMode::DenyNone), 0);
  EXPECT_EQ(Create(Dos("RO.TXT")), 5);
  EXPECT_EQ(dir.Read("ro.txt"), "read only");
  EXPECT_EQ(Create(Dos("SUB")), 5);
  EXPECT_EQ(Create(Dos("NODIR\\NEW.TXT")), 3);
  EXPECT_EQ(Open(Dos("TOP.DAT"), 0x03), 12);
  EXPECT_EQ(Open(Dos("TOP.DAT"), 0x50), 12);
  EXPECT_EQ(Open(Dos("TOP.DAT"), 0x70), 12);
  EXPECT_EQ(PcFileOpen(Dos("TOP.DAT").c_str(), 0x03, &handle), 12);
}

TEST_F(DosFilesTest, CreateInAReadOnlyDirectoryIsDenied) {
  const std::string locked = dir.path() + "/Locked";
  mkdir(locked.c_str(), 0555);
  EXPECT_EQ(Create(Dos("LOCKED\\NEW.TXT")), 5);
}

TEST_F(DosFilesTest, BadHandlesAndAccessAgainstTheHandle) {
  uint8_t buffer[4];
  uint16_t done;
  uint32_t position;
  EXPECT_EQ(PcFileRead(17, buffer, 4, &done), 6);
  EXPECT_EQ(PcFileWrite(17, buffer, 4, &done), 6);
  EXPECT_EQ(PcFileSeek(17, 0, PcSeekOrigin::Start, &position), 6);
  EXPECT_EQ(PcFileTruncate(17), 6);
  EXPECT_EQ(PcFileClose(17), 6);
  EXPECT_EQ(PcFileClose(200), 6);
  PcHandle reader, writer;
  ASSERT_EQ(Open(Dos("TOP.DAT"), PcOpenMode::ReadOnly | PcOpenMode::DenyNone, &reader), 0);
  EXPECT_EQ(PcFileWrite(reader, "x", 1, &done), 5);
  EXPECT_EQ(PcFileTruncate(reader), 5);
  ASSERT_EQ(Open(Dos("TOP.DAT"), PcOpenMode::WriteOnly | PcOpenMode::DenyNone, &writer), 0);
  EXPECT_EQ(PcFileRead(writer, buffer, 4, &done), 5);
  Close(reader);
  EXPECT_EQ(PcFileRead(reader, buffer, 4, &done), 6);
}

TEST_F(DosFilesTest, TwentyHandlesPerProcess) {
  PcHandle handle, last = 0;
  int opens = 0;
  while (Open(Dos("TOP.DAT"), PcOpenMode::ReadOnly | PcOpenMode::DenyNone, &handle) == 0) {
    last = handle;
    ++opens;
  }
  EXPECT_EQ(opens, 15);  // handles 0 to 4 are the standard devices
  EXPECT_EQ(Open(Dos("TOP.DAT"), PcOpenMode::ReadOnly | PcOpenMode::DenyNone), 4);
  EXPECT_EQ(Create(Dos("OTHER.DAT")), 4);
  Close(last);
  EXPECT_EQ(Open(Dos("TOP.DAT"), PcOpenMode::ReadOnly | PcOpenMode::DenyNone, &handle), 0);
  EXPECT_EQ(handle, last);
}

TEST_F(DosFilesTest, DeleteAsOnDos) {
  dir.Write("ro.txt", "");
  chmod((dir.path() + "/ro.txt").c_str(), 0444);
  mkdir((dir.path() + "/Locked").c_str(), 0755);
  dir.Write("Locked/kept.txt", "");
  chmod((dir.path() + "/Locked").c_str(), 0555);
  EXPECT_EQ(PcFileDelete(Dos("top.dat").c_str()), 0);
  EXPECT_FALSE(dir.Exists("Top.DAT"));
  EXPECT_EQ(PcFileDelete(Dos("TOP.DAT").c_str()), 2);
  EXPECT_EQ(PcFileDelete(Dos("NODIR\\TOP.DAT").c_str()), 3);
  EXPECT_EQ(PcFileDelete(Dos("RO.TXT").c_str()), 5);
  EXPECT_EQ(PcFileDelete(Dos("SUB").c_str()), 5);
  EXPECT_EQ(PcFileDelete(Dos("LOCKED\\KEPT.TXT").c_str()), 5);
  EXPECT_TRUE(dir.Exists("ro.txt"));
  EXPECT_TRUE(dir.Exists("Locked/kept.txt"));
  EXPECT_EQ(PcFileDelete("Z:\\X"), 3);
}

TEST_F(DosFilesTest, DeletingAFileOpenElsewhereSucceeds) {
  PcHandle handle;
  ASSERT_EQ(Open(Dos("TOP.DAT"), PcOpenMode::ReadOnly | PcOpenMode::DenyReadWrite, &handle), 0);
  EXPECT_EQ(PcFileDelete(Dos("TOP.DAT").c_str()), 0);
  EXPECT_EQ(ReadAll(handle), "top");
}

TEST_F(DosFilesTest, FindLooksForNormalFiles) {
  const PathCase cases[] = {
      {"@\\SUB\\MIXED.TXT", 0}, {"@\\sub\\*.TXT", 0},   {"@\\SUB\\MIX??.T*", 0},
      {"@\\SUB\\*.*", 0},       {"@\\SUB\\NOEXT.*", 0}, {"@\\SUB\\*.XYZ", 18},
      {"@\\SUB\\NOPE.TXT", 18}, {"@\\SUB\\INNER", 18},  {"@\\NODIR\\MIXED.TXT", 3},
      {"@\\NODIR\\*.*", 3},     {"Z:\\ANY.TXT", 3},     {"Q:SUB\\MIXED.TXT", 0},
  };
  for (const PathCase& c : cases) {
    std::string path = c.path;
    if (path[0] == '@') path = Dos(path.substr(2));
    EXPECT_EQ(PcFileFind(path.c_str()), c.error) << path;
  }
}

TEST_F(DosFilesTest, ReadWriteSeekAndTruncate) {
  PcHandle handle;
  ASSERT_EQ(Create(Dos("DATA.BIN"), &handle), 0);
  uint16_t done = 0;
  ASSERT_EQ(PcFileWrite(handle, "hello world", 11, &done), 0);
  EXPECT_EQ(done, 11);
  uint32_t position = 99;
  char buffer[16] = {};
  ASSERT_EQ(PcFileSeek(handle, 6, PcSeekOrigin::Start, &position), 0);
  EXPECT_EQ(position, 6u);
  ASSERT_EQ(PcFileRead(handle, buffer, 16, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "world");
  ASSERT_EQ(PcFileRead(handle, buffer, 16, &done), 0);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(PcFileSeek(handle, -5, PcSeekOrigin::Current, &position), 0);
  EXPECT_EQ(position, 6u);
  ASSERT_EQ(PcFileSeek(handle, -3, PcSeekOrigin::End, &position), 0);
  EXPECT_EQ(position, 8u);
  ASSERT_EQ(PcFileRead(handle, buffer, 2, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "rl");
  ASSERT_EQ(PcFileSeek(handle, 5, PcSeekOrigin::Start, &position), 0);
  ASSERT_EQ(PcFileTruncate(handle), 0);
  ASSERT_EQ(PcFileSeek(handle, 0, PcSeekOrigin::End, &position), 0);
  EXPECT_EQ(position, 5u);
  // A write of no bytes cuts the file at the position too.
  ASSERT_EQ(PcFileSeek(handle, 2, PcSeekOrigin::Start, &position), 0);
  ASSERT_EQ(PcFileWrite(handle, "", 0, &done), 0);
  Close(handle);
  EXPECT_EQ(dir.Read("DATA.BIN"), "he");
  EXPECT_EQ(PcFileSeek(handle, 0, 3, &position), 6);
}

TEST_F(DosFilesTest, WritingPastTheEndExtendsWithZeros) {
  PcHandle handle;
  ASSERT_EQ(Create(Dos("GAP.BIN"), &handle), 0);
  uint32_t position;
  uint16_t done;
  ASSERT_EQ(PcFileSeek(handle, 3, PcSeekOrigin::Start, &position), 0);
  ASSERT_EQ(PcFileWrite(handle, "x", 1, &done), 0);
  Close(handle);
  EXPECT_EQ(dir.Read("GAP.BIN"), std::string("\0\0\0x", 4));
}

// A device is opened only by creating its name, as on DOS; a full one takes no bytes.
TEST_F(DosFilesTest, AFullDiskWritesShortWithoutError) {
  ASSERT_EQ(symlink("/dev/full", (dir.path() + "/FULL.DAT").c_str()), 0);
  PcHandle handle;
  ASSERT_EQ(Create(Dos("FULL.DAT"), &handle), 0);
  uint16_t done = 77;
  EXPECT_EQ(PcFileWrite(handle, "0123456789", 10, &done), 0);
  EXPECT_EQ(done, 0);
}

// What is not a regular file is neither opened (no wait on a FIFO without a writer, no
// endless device), found nor deleted, by name or through a symbolic link; only a device
// can be created, as a DOS device name can.
TEST_F(DosFilesTest, OnlyRegularFilesAreOpenedFoundOrDeleted) {
  alarm(20);  // a FIFO that blocks an open ends the test instead of hanging it
  const std::string fifo = dir.path() + "/PIPE.LOG";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(symlink(fifo.c_str(), (dir.path() + "/TOPIPE.LOG").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir.path() + "/ZERO.LOG").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (dir.path() + "/NULL.LOG").c_str()), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.path() + "/SOCK.LOG";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A null device of this directory's own, so that root cannot delete the system's.
  const bool ownDevice = geteuid() == 0 && mknod((dir.path() + "/DEV.LOG").c_str(), S_IFCHR | 0666,
                                                 makedev(1, 3)) == 0;
  struct Case {
    const char* name;
    uint16_t createError;
  };
  std::vector<Case> cases = {{"PIPE.LOG", 5}, {"TOPIPE.LOG", 5}, {"SOCK.LOG", 5},
                             {"ZERO.LOG", 0}, {"NULL.LOG", 0},   {"Sub", 5}};
  if (ownDevice) cases.push_back({"DEV.LOG", 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t modes[] = {PcOpenMode::ReadOnly, PcOpenMode::WriteOnly, PcOpenMode::ReadWrite};
    for (uint8_t mode : modes) EXPECT_EQ(Open(Dos(c.name), mode | PcOpenMode::DenyNone), 5);
    EXPECT_EQ(PcFileFind(Dos(c.name).c_str()), 18);
    EXPECT_EQ(PcFileDelete(Dos(c.name).c_str()), 5);
    EXPECT_EQ(Create(Dos(c.name)), c.createError);
    EXPECT_TRUE(dir.Exists(c.name));
  }
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  close(sock);
  alarm(0);
}

// A symbolic link to a file is a name of that file: deleting it removes the name only.
TEST_F(DosFilesTest, DeletingALinkToAFileLeavesTheFile) {
  ASSERT_EQ(symlink("Top.DAT", (dir.path() + "/LINK.DAT").c_str()), 0);
  ASSERT_EQ(symlink("Gone.DAT", (dir.path() + "/DANGLING.DAT").c_str()), 0);
  EXPECT_EQ(PcFileDelete(Dos("LINK.DAT").c_str()), 0);
  EXPECT_FALSE(dir.Exists("LINK.DAT"));
  EXPECT_EQ(dir.Read("Top.DAT"), "top");
  EXPECT_EQ(PcFileDelete(Dos("DANGLING.DAT").c_str()), 2);
}

// Wildcards and control characters cannot be part of a DOS file name: such a path is not
// found (3) and nothing is made, opened or deleted by it. A search may use wildcards in
// its last component only.
TEST_F(DosFilesTest, NamesThatDosCannotHoldAreRefused) {
  dir.Write("A?B.TXT", "literal");
  dir.Write("C\x01-D.TXT", "control");
  const char* const names[] = {"A?B.TXT",        "*.DAT",          "TOP.DA?",        "C\x01-D.TXT",
                               "NEW\x1B[2J.TXT", "SU?\\MIXED.TXT", "S\tB\\MIXED.TXT"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Open(Dos(name), PcOpenMode::ReadOnly | PcOpenMode::DenyNone), 3);
    EXPECT_EQ(Create(Dos(name)), 3);
    EXPECT_EQ(PcFileDelete(Dos(name).c_str()), 3);
  }
  EXPECT_EQ(PcFileFind(Dos("SU?\\MIXED.TXT").c_str()), 3);
  EXPECT_EQ(PcFileFind(Dos("SUB\\MIX\x01.TXT").c_str()), 3);
  EXPECT_EQ(PcFileFind(Dos("SUB\\MIX*.TXT").c_str()), 0);
  EXPECT_EQ(dir.Read("A?B.TXT"), "literal");
  EXPECT_EQ(dir.Read("Top.DAT"), "top");
  EXPECT_FALSE(dir.Exists("NEW\x1B[2J.TXT"));
}

// DOS keeps sizes and positions in 32 bits: a write that would take the file past
// 4 GiB - 1 comes up short there, and the file can be cut back below it.
TEST_F(DosFilesTest, AFileEndsAtFourGibibytesLessOne) {
  PcHandle handle;
  ASSERT_EQ(Create(Dos("HUGE.DAT"), &handle), 0);
  uint32_t position = 0;
  ASSERT_EQ(PcFileSeek(handle, -10, PcSeekOrigin::Start, &position), 0);
  EXPECT_EQ(position, 0xFFFFFFF6u);
  const std::string record(102, 'r');
  uint16_t done = 0;
  ASSERT_EQ(PcFileWrite(handle, record.data(), 102, &done), 0);
  EXPECT_EQ(done, 9);
  ASSERT_EQ(PcFileWrite(handle, record.data(), 102, &done), 0);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(PcFileSeek(handle, 0, PcSeekOrigin::End, &position), 0);
  EXPECT_EQ(position, 0xFFFFFFFFu);
  ASSERT_EQ(PcFileSeek(handle, -10, PcSeekOrigin::Start, &position), 0);
  ASSERT_EQ(PcFileTruncate(handle), 0);
  struct stat info;
  ASSERT_EQ(stat((dir.path() + "/HUGE.DAT").c_str(), &info), 0);
  EXPECT_EQ(static_cast<uint64_t>(info.st_size), 0xFFFFFFF6u);
  Close(handle);
}

TEST_F(DosFilesTest, AFileSizeLimitWritesShortWithoutEndingTheProgram) {
  const TempDir run;
  const std::string script =
      std::string("ulimit -f 1 && exec ") + PC_HOST_PROBE + " write:BIG.DAT:3000 exit:5";
  const ProgramRun result = RunProgram(run, {"-c", script}, {}, "/bin/sh");
  ASSERT_EQ(result.exitLevel, 5) << result.err;
  const std::string size = std::to_string(run.Read("BIG.DAT").size());
  EXPECT_EQ(result.screen.RowText(1), "0 " + size);
  EXPECT_GT(std::stoi(size), 0);
  EXPECT_LT(std::stoi(size), 3000);
}

}  // namespace

// ---- Positions and the read-ahead ------------------------------------------------------

class DosFilePositionTest : public DosFilesTest {
 protected:
  std::string Read(PcHandle handle, uint16_t count) {
    std::string bytes(count, '\0');
    uint16_t done = 0;
    EXPECT_EQ(PcFileRead(handle, &bytes[0], count, &done), 0);
    bytes.resize(done);
    return bytes;
  }
  void Write(PcHandle handle, const std::string& bytes) {
    uint16_t done = 0;
    EXPECT_EQ(PcFileWrite(handle, bytes.data(), static_cast<uint16_t>(bytes.size()), &done), 0);
    EXPECT_EQ(done, bytes.size());
  }
  uint32_t Seek(PcHandle handle, int32_t offset, uint8_t origin) {
    uint32_t position = 0xDEADBEEF;
    EXPECT_EQ(PcFileSeek(handle, offset, origin, &position), 0);
    return position;
  }
  // Another program on the host writes the file, outside the DOS calls.
  void HostWrite(const std::string& name, const std::string& bytes, off_t at, bool append) {
    const int fd = open((dir.path() + "/" + name).c_str(), O_WRONLY | (append ? O_APPEND : 0));
    ASSERT_GE(fd, 0);
    const ssize_t put =
        append ? write(fd, bytes.data(), bytes.size()) : pwrite(fd, bytes.data(), bytes.size(), at);
    EXPECT_EQ(put, static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  static std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 7 + i / 251) % 26);
    return bytes;
  }
};

// Each read and write moves the handle's position by what it did; the end of the file gives
// fewer bytes, then none, and leaves the position at the end.
TEST_F(DosFilePositionTest, ReadsAndWritesMoveThePositionByWhatTheyDid) {
  const std::string content = Pattern(40000);  // more than the read-ahead holds, twice
  dir.Write("BIG.DAT", content);
  PcHandle handle;
  ASSERT_EQ(Open(Dos("BIG.DAT"), PcOpenMode::ReadWrite | PcOpenMode::DenyNone, &handle), 0);
  // Small reads, one larger than the read-ahead, small reads again, to the end.
  const uint16_t sizes[] = {1, 1023, 1024, 20000, 1024, 7, 1024, 9000, 60000, 1024};
  std::string got;
  for (uint16_t size : sizes) {
    const std::string part = Read(handle, size);
    EXPECT_EQ(part, content.substr(got.size(), size)) << "at " << got.size();
    got += part;
  }
  EXPECT_EQ(got, content);
  EXPECT_EQ(Seek(handle, 0, PcSeekOrigin::Current), 40000u);
  EXPECT_EQ(Read(handle, 10), "");
  EXPECT_EQ(Seek(handle, 0, PcSeekOrigin::Current), 40000u);
  // A write goes where the position is, and the next read continues after it.
  EXPECT_EQ(Seek(handle, 100, PcSeekOrigin::Start), 100u);
  EXPECT_EQ(Read(handle, 10), content.substr(100, 10));
  Write(handle, "0123");
  EXPECT_EQ(Read(handle, 6), content.substr(114, 6));
  EXPECT_EQ(Seek(handle, 0, PcSeekOrigin::Current), 120u);
  EXPECT_EQ(Seek(handle, -10, PcSeekOrigin::Current), 110u);
  EXPECT_EQ(Read(handle, 4), "0123");
  // Past the end: a write extends the file from the position.
  EXPECT_EQ(Seek(handle, 2, PcSeekOrigin::End), 40002u);
  Write(handle, "zz");
  EXPECT_EQ(Seek(handle, 0, PcSeekOrigin::End), 40004u);
  Close(handle);
  EXPECT_EQ(dir.Read("BIG.DAT"),
            content.substr(0, 110) + "0123" + content.substr(114) + std::string(2, '\0') + "zz");
}

// What the process writes, cuts or creates through one handle, another handle's next read
// sees, with no seek in between, as DOS's shared buffers show it.
TEST_F(DosFilePositionTest, AReadSeesWhatAnotherHandleOfTheProcessChanged) {
  struct Row {
    const char* change;
    std::string expected;  // what the reader's next 8 bytes are after reading 2
  };
  const Row rows[] = {{"write", "XYZfghij"}, {"cut", "cd"}, {"create", ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    dir.Write("SHARED.DAT", "abcdefghijklmnop");
    PcHandle reader, writer;
    ASSERT_EQ(Open(Dos("SHARED.DAT"), PcOpenMode::ReadOnly | PcOpenMode::DenyNone, &reader), 0);
    EXPECT_EQ(Read(reader, 2), "ab");
    const std::string change = row.change;
    if (change == "create") {
      ASSERT_EQ(Create(Dos("SHARED.DAT"), &writer), 0);
    } else {
      ASSERT_EQ(Open(Dos("SHARED.DAT"), PcOpenMode::ReadWrite | PcOpenMode::DenyNone, &writer), 0);
      Seek(writer, 2, PcSeekOrigin::Start);
      if (change == "write") Write(writer, "XYZ");
      if (change == "cut") {
        Seek(writer, 4, PcSeekOrigin::Start);
        EXPECT_EQ(PcFileTruncate(writer), 0);
      }
    }
    EXPECT_EQ(Read(reader, 8), row.expected);
    Close(reader);
    Close(writer);
  }
}

// Another program's changes: what it appends is read when the reader gets there, at the end
// of the file or before it; a seek reads the file afresh, so that bytes it wrote over are
// seen after one.
TEST_F(DosFilePositionTest, AReadSeesWhatAnotherProgramAppendsAndASeekRereads) {
  dir.Write("GROWING.LOG", "line 1\r\n");
  PcHandle handle;
  ASSERT_EQ(Open(Dos("GROWING.LOG"), PcOpenMode::ReadOnly | PcOpenMode::DenyNone, &handle), 0);
  EXPECT_EQ(Read(handle, 4), "line");
  HostWrite("GROWING.LOG", "line 2\r\n", 0, true);
  EXPECT_EQ(Read(handle, 100), " 1\r\nline 2\r\n");
  EXPECT_EQ(Read(handle, 100), "");
  HostWrite("GROWING.LOG", "line 3\r\n", 0, true);
  EXPECT_EQ(Read(handle, 100), "line 3\r\n");
  HostWrite("GROWING.LOG", "LINE", 0, false);
  EXPECT_EQ(Seek(handle, 0, PcSeekOrigin::Start), 0u);
  EXPECT_EQ(Read(handle, 8), "LINE 1\r\n");
  HostWrite("GROWING.LOG", "LINE 2", 8, false);  // bytes the read-ahead holds
  EXPECT_EQ(Seek(handle, 8, PcSeekOrigin::Start), 8u);
  EXPECT_EQ(Read(handle, 8), "LINE 2\r\n");
}
