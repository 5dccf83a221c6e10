// Command line and environment of the simulated PC's process.
#include "pc/host/dos/process.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

uint8_t CopyCut(const char* text, size_t length, char* out, uint8_t capacity) {
  const size_t copied = length < capacity ? length : capacity;
  std::memcpy(out, text, copied);
  return static_cast<uint8_t>(copied);
}

// The program's full path, as DOS gives it to a program: absolute.
std::string ProgramPath(const char* argv0) {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length > 0) return std::string(buffer, static_cast<size_t>(length));
  std::string path = argv0 ? argv0 : "";
  if (!path.empty() && path[0] != '/' && getcwd(buffer, sizeof buffer) != nullptr)
    path = std::string(buffer) + "/" + path;
  return path;
}

}  // namespace

void HostProcess::Start(int argc, char** argv) {
  arguments_.clear();
  arguments_.push_back(ProgramPath(argc > 0 ? argv[0] : nullptr));
  for (int i = 1; i < argc; ++i) arguments_.push_back(argv[i]);
}

void HostProcess::SetArgs(int argc, const char* const* argv) {
  arguments_.clear();
  for (int i = 0; i < argc; ++i) arguments_.push_back(argv[i]);
}

uint16_t HostProcess::ArgCount() const {
  return arguments_.empty() ? 0 : static_cast<uint16_t>(arguments_.size() - 1);
}

uint8_t HostProcess::ArgText(uint16_t index, char* out, uint8_t capacity) const {
  if (index >= arguments_.size()) return 0;
  const std::string& text = arguments_[index];
  return CopyCut(text.data(), text.size(), out, capacity);
}

uint8_t HostProcess::EnvText(const char* name, char* out, uint8_t capacity) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  return CopyCut(value, std::strlen(value), out, capacity);
}
