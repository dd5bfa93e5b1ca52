// A stand-in for the FlexNet status utility, for tests and the demo. Started
// as `lmutil lmstat -a -c <servers>`, it prints a report file and exits.
//
// It reads its orders from "lmutil-standin.ini" beside it, one "key=value" a
// line, all optional:
//   report=<file>     the report to print, relative to its own directory
//                     (default "lmutil-report.txt"; missing: prints nothing)
//   alternate=<file>  printed instead of the report at every second start
//                     (the 2nd, 4th, ...), so that the checkouts change from
//                     one cycle to the next
//   delay_ms=<n>      wait this long before printing (a slow server)
//   exit_code=<n>     exit with this code after printing an error line
// Each start appends its arguments as one line to "lmutil-calls.txt" beside
// it, so tests can see what it was asked.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::string OwnDirectory() {
  char path[4096] = {0};
#ifdef _WIN32
  GetModuleFileNameA(nullptr, path, sizeof path - 1);
  const char* separators = "\\/";
#else
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) path[n] = '\0';
  const char* separators = "/";
#endif
  std::string p = path;
  size_t at = p.find_last_of(separators);
  return at == std::string::npos ? "." : p.substr(0, at + 1);
}

std::map<std::string, std::string> ReadOrders(const std::string& file) {
  std::map<std::string, std::string> orders;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (eq != std::string::npos) orders[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return orders;
}

// The lines of the calls file: this start's number, its own line included.
long CallCount(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  long lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = OwnDirectory();
  std::ofstream calls(dir + "lmutil-calls.txt", std::ios::app | std::ios::binary);
  for (int i = 1; i < argc; ++i) calls << (i > 1 ? " " : "") << argv[i];
  calls << "\n";
  calls.close();

#ifdef _WIN32
  // The report's bytes as they are: no second CR before each line feed.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::map<std::string, std::string> orders = ReadOrders(dir + "lmutil-standin.ini");
  if (orders.count("delay_ms")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(orders["delay_ms"].c_str())));
  }
  std::string report = orders.count("report") ? orders["report"] : "lmutil-report.txt";
  if (orders.count("alternate") && CallCount(dir + "lmutil-calls.txt") % 2 == 0) {
    report = orders["alternate"];
  }
  std::ifstream in(dir + report, std::ios::binary);
  if (in) {
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::fwrite(bytes.str().data(), 1, bytes.str().size(), stdout);
  }
  int exit_code = orders.count("exit_code") ? std::atoi(orders["exit_code"].c_str()) : 0;
  if (exit_code != 0) std::printf("lmgrd is not running: License server machine is down or not responding.\n");
  return exit_code;
}
