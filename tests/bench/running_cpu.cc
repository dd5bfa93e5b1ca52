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
//   running_cpu CALLS WARM CYCLES OUTPUT COMMAND [ARGUMENT...]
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

// Waits until `path` holds at least `lines` lines, or `pid` has ended.
bool AwaitLines(const std::string& path, long lines, pid_t pid) {
  while (LineCount(path) < lines) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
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
  if (argc < 6) {
    std::fprintf(stderr, "usage: running_cpu CALLS WARM CYCLES OUTPUT COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const std::string calls = argv[1];
  const long warm = std::atol(argv[2]), cycles = std::atol(argv[3]);
  pid_t program = Start(argv + 5);
  if (program < 0) return 2;
  bool ok = AwaitLines(calls, 1, program);
  const double startup = CpuMs(program);
  ok = ok && AwaitLines(calls, 2, program);
  const double first = CpuMs(program) - startup;
  ok = ok && AwaitLines(calls, 2 + warm, program);
  const double warm_start = CpuMs(program);
  ok = ok && AwaitLines(calls, 2 + warm + cycles, program);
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
