// Runs the real program as a child, with an Interval, and measures the CPU
// time it spends per cycle: user and system time of all of its threads,
// those ended included, and none of the processes it starts (the batch
// file's shell, the status utility). A cycle is counted when the stand-in
// utility appends its call line to CALLS, that is when a query starts,
// between two report steps. The first cycle is the one from the first
// query to the second, start-up the time before the first query; the warm
// cycles follow WARM cycles after the first. Between the start of a query
// and its report step (a Delay of half a second or more) the program only
// waits: the time it takes over 0.3 s from 0.05 s after a query starts is
// shown as idle CPU.
// Once done, it runs "COMMAND STOP" and waits for the program to end.
// With --append, each query found appends the next LINES lines of the file
// MORE to the file LOG (a debug log the program reads), before the report
// step that follows it.
//   running_cpu [--append MORE LOG LINES] CALLS WARM CYCLES OUTPUT COMMAND [ARGUMENT...]
// Writes to OUTPUT one line: "startup_ms first_ms warm_ms idle_ms cycles".
//
// The process's CPU clock is read rather than /proc/PID/stat, whose ticks
// of 10 ms are coarser than a small site's whole cycle.

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// The CPU time of process `pid` in milliseconds; negative when it cannot
// be read (the process is gone).
double CpuMs(pid_t pid) {
  clockid_t clock;
  timespec spent{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &spent) != 0) return -1;
  return spent.tv_sec * 1e3 + spent.tv_nsec / 1e6;
}

// The lines of `path` so far.
long LineCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  long lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// Appends the lines of a file to a log a piece at a time.
class Appender {
 public:
  // Nothing to append when `more` is null.
  Appender(const char* more, const char* log, long lines) : log_(log ? log : ""), lines_(lines) {
    if (more == nullptr) return;
    std::ifstream in(more, std::ios::binary);
    text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Appends the next piece, as many lines as are left up to LINES.
  void Next() {
    if (log_.empty()) return;
    size_t end = offset_;
    for (long n = 0; n < lines_ && end < text_.size(); ++n) {
      const size_t line_end = text_.find('\n', end);
      end = line_end == std::string::npos ? text_.size() : line_end + 1;
    }
    std::ofstream(log_, std::ios::binary | std::ios::app) << text_.substr(offset_, end - offset_);
    offset_ = end;
  }

 private:
  std::string log_;
  long lines_;
  std::string text_;
  size_t offset_ = 0;
};

// Waits until `path` holds at least `lines` lines, or `pid` has ended;
// `appender` appends a piece at each new line (a query started).
bool AwaitLines(const std::string& path, long lines, pid_t pid, Appender& appender, long& seen) {
  for (;;) {
    const long now = LineCount(path);
    for (; seen < now; ++seen) appender.Next();
    if (now >= lines) return true;
    if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

pid_t Start(char** argv) {
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[0], argv);
    _exit(127);
  }
  return child;
}

// Runs "COMMAND STOP" and waits for it and for the program.
void Stop(char* command, pid_t program) {
  char stop[] = "STOP";
  char* argv[] = {command, stop, nullptr};
  pid_t stopper = Start(argv);
  if (stopper > 0) waitpid(stopper, nullptr, 0);
  waitpid(program, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const char* more = nullptr;
  const char* log = nullptr;
  long lines = 0;
  if (argc > 4 && std::string(argv[1]) == "--append") {
    more = argv[2];
    log = argv[3];
    lines = std::atol(argv[4]);
    argv += 4;
    argc -= 4;
  }
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: running_cpu [--append MORE LOG LINES] CALLS WARM CYCLES OUTPUT COMMAND "
                 "[ARGUMENT...]\n");
    return 2;
  }
  Appender appender(more, log, lines);
  long seen = 0;
  const std::string calls = argv[1];
  const long warm = std::atol(argv[2]), cycles = std::atol(argv[3]);
  pid_t program = Start(argv + 5);
  if (program < 0) return 2;
  bool ok = AwaitLines(calls, 1, program, appender, seen);
  const double startup = CpuMs(program);
  ok = ok && AwaitLines(calls, 2, program, appender, seen);
  const double first = CpuMs(program) - startup;
  ok = ok && AwaitLines(calls, 2 + warm, program, appender, seen);
  const double warm_start = CpuMs(program);
  ok = ok && AwaitLines(calls, 2 + warm + cycles, program, appender, seen);
  const double warm_end = CpuMs(program);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const double idle_start = CpuMs(program);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double idle = CpuMs(program) - idle_start;
  ok = ok && startup >= 0 && warm_start >= 0 && idle_start >= 0 && idle >= 0;
  Stop(argv[5], program);
  if (!ok) {
    std::fprintf(stderr, "running_cpu: the program ended before its cycles were counted\n");
    return 1;
  }
  FILE* output = std::fopen(argv[4], "w");
  if (!output) return 2;
  std::fprintf(output, "%.3f %.3f %.3f %.3f %ld\n", startup, first,
               (warm_end - warm_start) / cycles, idle, cycles);
  std::fclose(output);
  return 0;
}
