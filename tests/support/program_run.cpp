// Runs the program in a child process with a clean environment and captured output.
#include "program_run.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr char kDefaultClock[] = "1996-03-02 09:05:07";
constexpr char kScreenFileName[] = ".pcsim-screen";

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& env,
                                          const std::string& screenFile) {
  std::map<std::string, std::string> all = env;
  if (all.find("PATH") == all.end()) {
    const char* path = std::getenv("PATH");
    all["PATH"] = path ? path : "/usr/bin:/bin";
  }
  if (all.find("PCSIM_SCREEN") == all.end()) all["PCSIM_SCREEN"] = screenFile;
  if (all.find("PCSIM_CLOCK") == all.end()) all["PCSIM_CLOCK"] = kDefaultClock;
  std::vector<std::string> entries;
  for (const auto& [name, value] : all) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> PointerArray(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child: never returns. Every descriptor but the standard three and `handOver` is
// closed at the exec: the test's other threads may have opened some without O_CLOEXEC.
[[noreturn]] void StartChild(const std::string& dir, const std::string& path, char* const* argv,
                             char* const* envp, int outFd, int errFd,
                             const std::vector<int>& handOver) {
  setpgid(0, 0);
  int nullFd = open("/dev/null", O_RDONLY);
  if (nullFd >= 0) dup2(nullFd, 0);
  dup2(outFd, 1);
  dup2(errFd, 2);
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) _exit(126);
  for (int fd : handOver)
    if (fd > 2 && fcntl(fd, F_SETFD, 0) != 0) _exit(126);
  signal(SIGPIPE, SIG_DFL);
  if (chdir(dir.c_str()) != 0) _exit(126);
  execve(path.c_str(), argv, envp);
  _exit(127);
}

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Collects both pipes until they close or the time runs out; false on a timeout.
bool Collect(int outFd, int errFd, std::string& out, std::string& err, double deadline) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  while (open > 0) {
    double left = deadline - Now();
    if (left <= 0) return false;
    int ready = poll(fds, 2, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

// Waits for the child until the deadline; false on a timeout.
bool WaitChild(pid_t pid, int& status, double deadline) {
  while (true) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    if (Now() >= deadline) return false;
    usleep(2000);
  }
}

}  // namespace

std::string DefaultProgram() {
  const char* bin = std::getenv("VORTALIX_BIN");
  if (bin && *bin) return bin;
  return VX_DEFAULT_PROGRAM;
}

ProgramRun RunProgram(const TempDir& dir, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const std::string& program,
                      int timeoutSeconds, const std::vector<int>& handOver) {
  ProgramRun run;
  std::string path = program.empty() ? DefaultProgram() : program;
  std::string screenFile = dir.path() + "/" + kScreenFileName;
  auto given = env.find("PCSIM_SCREEN");
  if (given != env.end()) screenFile = given->second;
  if (!screenFile.empty()) unlink(screenFile.c_str());

  std::vector<std::string> argTexts = {path};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  std::vector<std::string> envTexts = ChildEnvironment(env, screenFile);
  std::vector<char*> argv = PointerArray(argTexts);
  std::vector<char*> envp = PointerArray(envTexts);

  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return run;
  }
  pid_t pid = fork();
  if (pid == 0)
    StartChild(dir.path(), path, argv.data(), envp.data(), outPipe[1], errPipe[1], handOver);
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return run;
  }
  setpgid(pid, pid);  // also here, so the group exists before any kill below

  double deadline = Now() + timeoutSeconds;
  bool finished = Collect(outPipe[0], errPipe[0], run.out, run.err, deadline);
  int status = 0;
  if (finished) finished = WaitChild(pid, status, deadline);
  if (!finished) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(outPipe[0]);
  close(errPipe[0]);
  if (finished && WIFEXITED(status)) run.exitLevel = WEXITSTATUS(status);
  if (!screenFile.empty()) run.screen = ReadScreenDump(screenFile);
  return run;
}
