// Runs a command as a child and writes the peak resident memory the system
// counted for it (ru_maxrss: the child, and the largest of the processes it
// waited for) in kilobytes to OUTPUT. Exits with the child's exit code.
//   peak_rss OUTPUT COMMAND [ARGUMENT...]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_rss OUTPUT COMMAND [ARGUMENT...]\n");
    return 2;
  }
  pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return 2;
  FILE* output = std::fopen(argv[1], "w");
  if (!output) return 2;
  std::fprintf(output, "%ld\n", usage.ru_maxrss);
  std::fclose(output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
