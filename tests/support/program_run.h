// Running the built program as a user would, in a fresh directory, and reading back what
// it left: exit level, captured output, files and the simulated PC's final screen.
#pragma once

#include <map>
#include <string>
#include <vector>

// The final screen of the simulated PC, read from its dump file.
struct ScreenDump {
  std::vector<std::string> rows;   // 25 rows of 80 characters, UTF-8
  std::vector<std::string> attrs;  // 25 rows of 160 hex digits, two per cell
  int cursorColumn = 0, cursorRow = 0;
  // Row `row1` (1 = top) without its trailing blanks; "" for a row not in the dump.
  std::string RowText(int row1) const;
};

struct ProgramRun {
  int exitLevel = -1;  // -1 when the program did not end by itself within the time limit
  std::string out;     // stdout
  std::string err;     // stderr
  ScreenDump screen;
};

// A fresh directory under the system's temporary directory, removed with all its contents
// (read-only parts included) when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const;
  // Writes `bytes` to `name` (relative to the directory; parent folders are made) and
  // returns the full path.
  std::string Write(const std::string& name, const std::string& bytes);
  // The file's bytes; "" when it cannot be read.
  std::string Read(const std::string& name) const;
  // True when `name` exists (a dangling symbolic link counts).
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Runs the program ($VORTALIX_BIN, or `program` if given) in `dir` with exactly these
// arguments and environment variables (plus PATH; nothing else inherited), PCSIM_SCREEN
// set to a dump file in the directory unless `env` gives one, PCSIM_CLOCK
// "1996-03-02 09:05:07" unless `env` gives one. stdin is /dev/null; stdout and stderr are
// captured (not a terminal). After `timeoutSeconds` the program and its children are
// killed and exitLevel is -1. A program killed by a signal also gives -1.
ProgramRun RunProgram(const TempDir& dir, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env,
                      const std::string& program = "", int timeoutSeconds = 20);

// Code page 437 bytes as UTF-8 text, each byte its glyph (0x00 a blank, 0x01 ☺ ... 0x7F ⌂,
// 0xFF a no-break space), for building expected screen text.
std::string Cp437ToUtf8(const std::string& bytes);

// The lines of a text, without their line ends ("a\nb\n" gives "a", "b").
std::vector<std::string> TextLines(const std::string& text);
