// The platform on Linux: the hidden window is a flag, the message loop
// sleeps until the next timer or a close request (SIGTERM, SIGINT or
// SIGHUP), and the single-instance lock is a flock on the program directory.

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "text/text.h"
#include "text/utf8.h"

namespace quorin {
namespace {

using Clock = std::chrono::steady_clock;

std::string ErrnoText() { return std::strerror(errno); }

Status Failure(const std::string& what, const std::string& path) {
  return Status::Error(what + " " + path + ": " + ErrnoText());
}

// Closes a FILE* when it goes out of scope.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string ReadLink(const std::string& path) {
  char buffer[4096];
  ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The name in `directory` that equals `name` without regard to letter case
// (the exact name first), or `name` itself when there is none.
std::string MatchNoCase(const std::string& directory, const std::string& name) {
  struct stat st;
  if (stat((directory + "/" + name).c_str(), &st) == 0) return name;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return name;
  std::string found = name;
  while (dirent* entry = readdir(dir)) {
    if (ToUpper(entry->d_name) == ToUpper(name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// The device and inode of a path as /proc/locks writes them
// ("08:01:1234567", device numbers in hex); empty when it cannot be examined.
std::string LockKey(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::string();
  char key[64];
  std::snprintf(key, sizeof key, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return key;
}

// The processes holding an exclusive flock on the file or directory with
// that key, from /proc/locks ("1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF").
std::set<pid_t> FlockHolders(const std::string& key) {
  std::set<pid_t> holders;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (!key.empty() && std::getline(locks, line)) {
    std::istringstream words(line);
    std::string number, kind, mode, access, id;
    long pid = 0;
    if (!(words >> number >> kind)) continue;
    if (kind == "->") words >> kind;  // a waiter, listed under the holder
    if (words >> mode >> access >> pid >> id && kind == "FLOCK" && access == "WRITE" && id == key) {
      holders.insert(static_cast<pid_t>(pid));
    }
  }
  return holders;
}

// Calls `visit` with the id of every process that /proc lists.
template <typename Visit>
void ForEachProcess(Visit&& visit) {
  DIR* proc = opendir("/proc");
  if (!proc) return;
  while (dirent* entry = readdir(proc)) {
    char* end;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (*end == '\0' && pid > 0) visit(static_cast<pid_t>(pid));
  }
  closedir(proc);
}

// The processes whose executable is `executable`, also when it was replaced
// or deleted since they started (the kernel then adds " (deleted)").
std::set<pid_t> RunningFrom(const std::string& executable) {
  std::set<pid_t> found;
  ForEachProcess([&](pid_t pid) {
    std::string exe = ReadLink("/proc/" + std::to_string(pid) + "/exe");
    if (exe == executable || exe == executable + " (deleted)") found.insert(pid);
  });
  return found;
}

// What /proc/<pid>/stat says of a process: "4242 (sh) S 1 4242 4242 0 ..."
// gives its state, process group, session and start time (clock ticks
// after boot). The name in brackets may hold blanks and brackets itself, so
// the fields are counted from the last ")".
struct ProcessStat {
  char state = '?';
  pid_t group = 0;
  pid_t session = 0;
  unsigned long long start = 0;
};

std::optional<ProcessStat> ReadProcessStat(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  const size_t bracket = line.rfind(')');
  if (bracket == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(bracket + 1));
  ProcessStat stat;
  long parent = 0, group = 0, session = 0;
  std::string skipped;
  if (!(fields >> stat.state >> parent >> group >> session)) return std::nullopt;
  for (int field = 7; field < 22; ++field) fields >> skipped;  // tty_nr .. itrealvalue
  if (!(fields >> stat.start)) return std::nullopt;
  stat.group = static_cast<pid_t>(group);
  stat.session = static_cast<pid_t>(session);
  return stat;
}

bool Ended(const ProcessStat& stat) { return stat.state == 'Z' || stat.state == 'X'; }

// The arguments a process was started with, or none when it is gone.
std::vector<std::string> CommandOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args = Split(raw, '\0');
  if (!args.empty() && args.back().empty()) args.pop_back();
  return args;
}

// This boot of the machine: a process id and start time name one process
// only until the next boot.
std::string BootId() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(file, id);
  return id;
}

// The processes of the process group `group` that still run (zombies left
// out), each with what /proc says of it.
std::map<pid_t, ProcessStat> LiveGroupMembers(pid_t group) {
  std::map<pid_t, ProcessStat> members;
  ForEachProcess([&](pid_t pid) {
    std::optional<ProcessStat> stat = ReadProcessStat(pid);
    if (stat && stat->group == group && !Ended(*stat)) members[pid] = *stat;
  });
  return members;
}

// How long a query asked to end may take before it is forced.
constexpr auto kEndGrace = std::chrono::milliseconds(1000);

// Waits up to `wait` until nothing of the group runs; our own child, the
// group's leader, is reaped meanwhile. True when the group is gone.
bool WaitForGroupToEnd(pid_t group, bool own_child, std::chrono::milliseconds wait) {
  const auto until = Clock::now() + wait;
  bool child_reaped = !own_child;
  for (;;) {
    if (!child_reaped) child_reaped = waitpid(group, nullptr, WNOHANG) != 0;
    if (child_reaped && LiveGroupMembers(group).empty()) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Asks every process of the group to end, then forces what is left after a
// short grace. The group leader is also signalled by its own id, in case a
// child just started has not yet made its group.
void EndGroup(pid_t group, bool own_child) {
  kill(-group, SIGTERM);
  if (own_child) kill(group, SIGTERM);
  if (WaitForGroupToEnd(group, own_child, kEndGrace)) return;
  kill(-group, SIGKILL);
  if (own_child) kill(group, SIGKILL);
  WaitForGroupToEnd(group, own_child, std::chrono::milliseconds(5000));
}

// The signals that ask the program to close.
constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t CloseSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kCloseSignals) sigaddset(&set, signal);
  return set;
}

// Starts `sh script` as a child in a session of its own, its input
// /dev/null and the close signals no longer blocked, as PrepareChild
// leaves a forked child. Spawned rather than forked: a fork copies the
// page tables of the whole program, megabytes of tables and pages after a
// large report, and every page the program writes afterwards faults once to
// be copied or made writable again, each cycle. Empty when it cannot start.
std::optional<pid_t> SpawnShell(const std::string& script) {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  for (int signal : kCloseSignals) sigdelset(&mask, signal);
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::string shell = "sh";
  std::string argument = script;
  char* argv[] = {shell.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return std::nullopt;
  return pid;
}

// In a forked child: default signal handling and no inherited terminal input.
void PrepareChild() {
  sigset_t set = CloseSignals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  int null = open("/dev/null", O_RDONLY);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    close(null);
  }
  setsid();
}

class PosixPlatform : public Platform {
 public:
  PosixPlatform() {
    // Buffers of 128 KB and more are mapped on their own and given back
    // when freed. Left to itself, the allocator raises that threshold after
    // the first large buffer is freed, and a cycle's megabytes of report,
    // pages and snapshots then stay in the heap for good: the resident size
    // of a program that runs for years would be that of its worst cycle,
    // and grow with the heap's fragments beyond it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::setlocale(LC_TIME, "");
    // Only this constructor sets the locale, so whether it is ISO is asked
    // once rather than for every date formatted.
    iso_locale_ = IsoLocale();
    // Close requests are taken synchronously by the message loop.
    sigset_t set = CloseSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    executable_ = ReadLink("/proc/self/exe");
  }

  ~PosixPlatform() override {
    if (lock_fd_ >= 0) close(lock_fd_);
  }

  std::string CommandLine() override {
    std::string all;
    File f(std::fopen("/proc/self/cmdline", "rb"));
    if (!f) return all;
    std::string raw;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) raw.append(buffer, n);
    std::vector<std::string> args = Split(raw, '\0');
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i].empty() && i + 1 == args.size()) break;
      if (!all.empty()) all += ' ';
      all += args[i];
    }
    return all;
  }

  std::string ProgramDirectory() override { return DirectoryOf(executable_); }
  char Separator() override { return '/'; }
  std::string UtilityName() override { return "lmutil"; }
  std::string BatchLineEnd() override { return "\n"; }

  std::string GetEnv(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
  }

  // The lock is on the program directory rather than the executable: an
  // upgrade replaces the executable's file (a new inode) but not the
  // directory, which can be opened for a lock even when it is read-only and
  // shared by every user, and which holds the one Quorin.ini all copies
  // started from there would share.
  bool AcquireSingleInstance() override {
    if (lock_fd_ >= 0) return true;  // already ours
    lock_fd_ = open(ProgramDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_fd_ < 0) return true;  // cannot tell; do not refuse to run
    return flock(lock_fd_, LOCK_EX | LOCK_NB) == 0;
  }

  // Only processes started from this very path, or holding this program
  // directory's lock (a copy whose executable was renamed since), never a
  // name match.
  void StopOtherCopies() override {
    std::set<pid_t> copies = RunningFrom(executable_);
    for (pid_t holder : FlockHolders(LockKey(ProgramDirectory()))) copies.insert(holder);
    copies.erase(getpid());
    for (pid_t pid : copies) kill(pid, SIGTERM);
  }

  void ShowMessage(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }

  void LogProblem(const std::string& line) override {
    std::fprintf(stderr, "Quorin: %s\n", line.c_str());
    std::fflush(stderr);
  }

  void Beep() override {
    if (isatty(STDERR_FILENO)) (void)!write(STDERR_FILENO, "\a", 1);
  }

  void OpenDocument(const std::string& path) override {
    if (GetEnv("DISPLAY").empty() && GetEnv("WAYLAND_DISPLAY").empty()) return;
    // Twice forked, so the browser is nobody's child and leaves no zombie.
    pid_t child = fork();
    if (child == 0) {
      PrepareChild();
      if (fork() == 0) {
        execlp("xdg-open", "xdg-open", path.c_str(), static_cast<char*>(nullptr));
      }
      _exit(0);
    }
    if (child > 0) waitpid(child, nullptr, 0);
  }

  void EnsureHiddenWindow() override {
    if (!window_closed_) window_open_ = true;
  }

  void CloseHiddenWindow() override {
    window_open_ = false;
    window_closed_ = true;
  }

  void ProcessMessages() override {
    if (TakeCloseRequest(std::chrono::milliseconds(0))) CloseHiddenWindow();
  }

  void RunMessageLoop() override {
    while (window_open_) {
      auto next = NextTimer();
      // Rounded up: a wait rounded down to 0 ms in the last millisecond
      // before a timer is due would return at once, again and again, until
      // it is.
      auto wait = next == timers_.end()
                      ? std::chrono::milliseconds(60000)
                      : std::chrono::ceil<std::chrono::milliseconds>(next->second.due -
                                                                     Clock::now());
      if (TakeCloseRequest(wait)) {
        CloseHiddenWindow();
      } else if (next != timers_.end() && Clock::now() >= next->second.due) {
        Fire(next->first);
      }
    }
  }

  uint32_t SetTimer(int32_t interval_ms, std::function<void()> callback) override {
    uint32_t id = next_timer_id_++;
    auto interval = std::chrono::milliseconds(interval_ms > 0 ? interval_ms : 0);
    timers_[id] = Timer{interval, Clock::now() + interval, std::move(callback)};
    return id;
  }

  void KillTimer(uint32_t id) override { timers_.erase(id); }

  DateTime Now() override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }

  int64_t MonotonicMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
  }
  int64_t UnixTime() override { return static_cast<int64_t>(std::time(nullptr)); }

  std::string ShortDate(const DateTime& when) const override {
    return Format(when, iso_locale_ ? "%Y-%m-%d" : nl_langinfo(D_FMT));
  }

  std::string LongTime(const DateTime& when) const override {
    return Format(when, iso_locale_ ? "%H:%M:%S" : nl_langinfo(T_FMT));
  }

  std::optional<std::string> ReadFile(const std::string& path) override {
    return ReadFileFrom(path, 0);
  }

  std::optional<std::string> ReadFileFrom(const std::string& path, uint64_t offset) override {
    File f(std::fopen(Map(path).c_str(), "rb"));
    if (!f) return std::nullopt;
    if (offset > 0 && fseeko(f.get(), static_cast<off_t>(offset), SEEK_SET) != 0) return std::nullopt;
    // Room for the file as it stands, so that a large one is not copied
    // again each time the text outgrows its room; one that grows meanwhile
    // is still read to its end.
    std::string data;
    struct stat st;
    if (fstat(fileno(f.get()), &st) == 0 && st.st_size > 0 &&
        static_cast<uint64_t>(st.st_size) > offset) {
      data.reserve(static_cast<size_t>(static_cast<uint64_t>(st.st_size) - offset));
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) data.append(buffer, n);
    if (std::ferror(f.get())) return std::nullopt;
    return data;
  }

  std::optional<std::string> ReadFilePart(const std::string& path, uint64_t offset,
                                          size_t most) override {
    File f(std::fopen(Map(path).c_str(), "rb"));
    if (!f) return std::nullopt;
    if (offset > 0 && fseeko(f.get(), static_cast<off_t>(offset), SEEK_SET) != 0) return std::nullopt;
    std::string data;
    struct stat st;
    if (fstat(fileno(f.get()), &st) == 0 && static_cast<uint64_t>(st.st_size) > offset) {
      data.resize(std::min<uint64_t>(most, static_cast<uint64_t>(st.st_size) - offset));
    }
    const size_t got = std::fread(data.data(), 1, data.size(), f.get());
    if (std::ferror(f.get())) return std::nullopt;
    data.resize(got);
    return data;
  }

  std::optional<FileStamp> Stamp(const std::string& path) override {
    struct stat st;
    if (stat(Map(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const int64_t nanoseconds =
        static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return FileStamp{static_cast<uint64_t>(st.st_size), nanoseconds};
  }

  Status WriteFile(const std::string& path, const std::string& data) override {
    return Write(Map(path), data, "wb");
  }

  Status ReplaceFile(const std::string& path, const std::string& data) override {
    std::string target = Map(path);
    std::string temporary = target + ".tmp";
    Status status = Write(temporary, data, "wb");
    if (!status.ok()) {
      std::remove(temporary.c_str());  // half a page, as on a full disk
      return status;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
      Status failure = Failure("cannot replace", path);
      std::remove(temporary.c_str());
      return failure;
    }
    return Status::Ok();
  }

  // An append that fails part-way (a full disk) is cut back to where it
  // began, or the file it created removed, so the file never keeps half a
  // record for the next append to follow.
  Status AppendFile(const std::string& path, const std::string& data) override {
    std::string target = Map(path);
    struct stat before;
    bool existed = stat(target.c_str(), &before) == 0;
    Status status = Write(target, data, "ab");
    if (!status.ok() && existed) (void)!truncate(target.c_str(), before.st_size);
    if (!status.ok() && !existed) std::remove(target.c_str());
    return status;
  }

  Status RemoveFile(const std::string& path) override {
    if (unlink(Map(path).c_str()) != 0 && errno != ENOENT) return Failure("cannot remove", path);
    return Status::Ok();
  }

  Status CopyFile(const std::string& from, const std::string& to) override {
    std::optional<std::string> data = ReadFile(from);
    if (!data) return Failure("cannot read", from);
    return WriteFile(to, *data);
  }

  bool FileExists(const std::string& path) override {
    struct stat st;
    return stat(Map(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool DirectoryExists(const std::string& path) override {
    struct stat st;
    return stat(Map(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  Status CreateDirectory(const std::string& path) override {
    if (mkdir(Map(path).c_str(), 0777) != 0) return Failure("cannot create", path);
    return Status::Ok();
  }

  bool CanListDirectory(const std::string& path) override {
    DIR* dir = opendir(Map(path).c_str());
    if (!dir) return false;
    closedir(dir);
    return true;
  }

  std::vector<std::string> ListFiles(const std::string& directory,
                                     const std::string& prefix) override {
    std::vector<std::string> names;
    std::string mapped = Map(directory);
    DIR* dir = opendir(mapped.c_str());
    if (!dir) return names;
    if (mapped.empty() || mapped.back() != '/') mapped += '/';
    while (const dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      struct stat st;
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      if (stat((mapped + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }

  Status ChangeDirectory(const std::string& path) override {
    if (chdir(Map(path).c_str()) != 0) return Failure("cannot change to", path);
    return Status::Ok();
  }

  bool WritableByOthers(const std::string& path) override {
    struct stat st;
    if (stat(Map(path).c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  }

  void SetUncRoot(const std::string& root) override { unc_root_ = root; }

  std::optional<uint64_t> StartBatchFile(const std::string& path) override {
    std::optional<pid_t> pid = SpawnShell(Map(path));
    if (!pid) return std::nullopt;
    children_.insert(*pid);
    return static_cast<uint64_t>(*pid);
  }

  bool IsRunning(uint64_t token) override {
    // Only children started here are waited for: a stray token must never
    // reap another child or wait on a process group.
    auto child = children_.find(static_cast<pid_t>(token));
    if (child == children_.end()) return false;
    int status;
    if (waitpid(*child, &status, WNOHANG) == 0) return true;
    children_.erase(child);
    return false;
  }

  // The batch file runs in a session and process group of its own (see
  // SpawnShell), whose id is its process id: the utility and anything it
  // started are in it, and nothing else is.
  void EndProcessTree(uint64_t token) override {
    auto child = children_.find(static_cast<pid_t>(token));
    if (child == children_.end()) return;
    EndGroup(*child, /*own_child=*/true);
    children_.erase(child);
  }

  // "4242 123456 <boot id>": the batch file's process id, which is also its
  // process group's, its start time and the boot it ran in.
  std::string ProcessMark(uint64_t token) override {
    const pid_t pid = static_cast<pid_t>(token);
    if (children_.count(pid) == 0) return std::string();
    std::optional<ProcessStat> stat = ReadProcessStat(pid);
    if (!stat || Ended(*stat)) return std::string();
    return std::to_string(pid) + " " + std::to_string(stat->start) + " " + BootId();
  }

  // The kernel gives no id out again while a process group of that id has a
  // member, so a group whose leader still runs as marked, or whose leader is
  // gone but whose members are of its session and started after it, is the
  // marked one. A leader of that id but another start time means the id was
  // given out anew: the marked group ended long ago.
  bool EndMarkedProcessTree(const std::string& mark, const std::string& path) override {
    std::istringstream words(mark);
    long pid = 0;
    unsigned long long start = 0;
    std::string boot;
    if (!(words >> pid >> start >> boot) || pid <= 1 || boot != BootId()) return false;
    const pid_t group = static_cast<pid_t>(pid);
    if (group == getpgrp()) return false;
    std::map<pid_t, ProcessStat> members = LiveGroupMembers(group);
    if (members.empty()) return false;
    std::optional<ProcessStat> leader = ReadProcessStat(group);
    if (leader && !Ended(*leader)) {
      const std::vector<std::string> command = CommandOf(group);
      if (leader->start != start || command != std::vector<std::string>{"sh", Map(path)}) {
        return false;
      }
    } else if (!LeftByMarkedShell(members, group, start)) {
      return false;
    }
    EndGroup(group, /*own_child=*/false);
    return true;
  }

  // Names come from Linux clients in UTF-8 and from Windows clients in
  // their code page, most often Windows-1252.
  std::string ReportTextToUtf8(std::string_view text) override {
    return Utf8OrWindows1252(text);
  }

  bool SocketsStart() override { return true; }
  void SocketsStop() override {}

  uint32_t InetAddr(const std::string& text) override { return inet_addr(text.c_str()); }

  std::optional<std::string> HostByAddr(uint32_t address) override {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0) {
      return std::nullopt;
    }
    return std::string(host);
  }

  // A POSIX program shows nothing that waits: only the tests' switch says no.
  bool Interactive() override { return GetEnv(kUnattendedVariable) != "1"; }

 private:
  struct Timer {
    std::chrono::milliseconds interval;
    Clock::time_point due;
    std::function<void()> callback;
  };

  std::map<uint32_t, Timer>::iterator NextTimer() {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (next == timers_.end() || it->second.due < next->second.due) next = it;
    }
    return next;
  }

  void Fire(uint32_t id) {
    std::function<void()> callback = timers_[id].callback;  // it may kill its own timer
    callback();
    auto again = timers_.find(id);
    if (again != timers_.end()) again->second.due = Clock::now() + again->second.interval;
  }

  // True when every member of a group whose leader is gone belongs to the
  // leader's session, started no earlier than the leader, and one of them
  // runs the utility of this program directory.
  bool LeftByMarkedShell(const std::map<pid_t, ProcessStat>& members, pid_t group,
                         unsigned long long start) {
    const std::string utility = ProgramDirectory() + "/" + UtilityName();
    bool runs_utility = false;
    for (const auto& [pid, stat] : members) {
      if (stat.session != group || stat.start < start) return false;
      const std::string exe = ReadLink("/proc/" + std::to_string(pid) + "/exe");
      if (exe == utility || exe == utility + " (deleted)") runs_utility = true;
    }
    return runs_utility;
  }

  // Waits up to `wait` for a close request; true when one came.
  bool TakeCloseRequest(std::chrono::milliseconds wait) {
    if (wait.count() < 0) wait = std::chrono::milliseconds(0);
    sigset_t set = CloseSignals();
    timespec timeout{static_cast<time_t>(wait.count() / 1000),
                     static_cast<long>(wait.count() % 1000) * 1000000L};
    return sigtimedwait(&set, nullptr, &timeout) > 0;
  }

  static bool IsoLocale() {
    const char* name = std::setlocale(LC_TIME, nullptr);
    std::string locale = name ? name : "C";
    return locale == "C" || locale == "POSIX" || locale == "C.UTF-8" || locale == "C.utf8";
  }

  static std::string Format(const DateTime& when, const char* pattern) {
    std::tm tm{};
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.minute;
    tm.tm_sec = when.second;
    tm.tm_wday = static_cast<int>((DaysFromCivil(when.year, when.month, when.day) % 7 + 11) % 7);
    char buffer[128];
    size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
    return std::string(buffer, n);
  }

  static Status Write(const std::string& path, const std::string& data, const char* mode) {
    File f(std::fopen(path.c_str(), mode));
    if (!f) return Failure("cannot write", path);
    if (std::fwrite(data.data(), 1, data.size(), f.get()) != data.size()) {
      return Failure("cannot write", path);
    }
    FILE* raw = f.release();
    if (std::fclose(raw) != 0) return Failure("cannot write", path);
    return Status::Ok();
  }

  // A UNC path \\server\share\rest becomes <UncRoot>/server/share/rest,
  // each component matched without regard to letter case as Windows would.
  // Other paths are used as they are.
  std::string Map(const std::string& path) const {
    if (path.size() < 2 || path[0] != '\\' || path[1] != '\\') return path;
    std::string mapped = unc_root_.empty() ? "/" : unc_root_;
    for (const std::string& part : Split(path.substr(2), '\\')) {
      if (part.empty()) continue;  // "\\server\\c$" holds an empty component
      std::string name = MatchNoCase(mapped, part);
      mapped += (mapped.back() == '/' ? "" : "/") + name;
    }
    if (path.back() == '\\') mapped += '/';
    return mapped;
  }

  std::string executable_;
  bool iso_locale_ = true;
  std::string unc_root_ = "/mnt";
  int lock_fd_ = -1;
  bool window_open_ = false;
  bool window_closed_ = false;
  std::map<uint32_t, Timer> timers_;
  uint32_t next_timer_id_ = 1;
  std::set<pid_t> children_;  // started batch files not yet seen to end
};

}  // namespace

std::unique_ptr<Platform> CreatePlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace quorin
