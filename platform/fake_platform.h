#ifndef QUORIN_PLATFORM_FAKE_PLATFORM_H_
#define QUORIN_PLATFORM_FAKE_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "text/utf8.h"

namespace quorin {

// A platform for tests: an in-memory file system, a virtual clock whose
// timers fire on demand, a fixed locale, a scripted resolver, and records of
// everything shown, started and opened, so tests assert on effects.
//
// Paths are exact texts. A file can be written only into an existing
// directory; a path without a separator (such as "C:") is a root that always
// exists.
class FakePlatform : public Platform {
 public:
  explicit FakePlatform(char separator = '\\');

  // ---- What the test sets up ----
  std::string command_line;
  std::string program_directory;  // "C:\Quorin" or "/opt/quorin"
  std::map<std::string, std::string> env;
  bool another_copy_running = false;
  DateTime now{2026, 5, 12, 10, 30, 0};
  // "iso": 2026-05-12 and 10:30:00; "us": 5/12/2026 and 10:30:00 AM.
  std::string locale = "iso";
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  std::set<std::string> unlistable;  // directories whose listing fails
  // When set and returning true for a path, writing that path fails.
  std::function<bool(const std::string& path)> fail_write;
  // When set and returning true for a path, writing that path succeeds and
  // keeps nothing: a file on a disk that a memory measurement must not count.
  std::function<bool(const std::string& path)> forget_write;
  bool start_fails = false;     // StartBatchFile fails
  bool sockets_fail = false;    // SocketsStart fails
  std::map<uint32_t, std::string> reverse;  // address (network order) -> name
  bool interactive = true;      // someone can see a window (the switch still applies)

  // ---- What the program did ----
  std::vector<std::string> messages;
  int beeps = 0;
  std::vector<std::string> opened;
  std::vector<std::string> started;  // batch files started
  std::set<uint64_t> running;        // tokens of processes still running
  int stop_requests = 0;
  std::vector<std::string> problems;  // lines given to LogProblem
  std::vector<uint64_t> ended_trees;  // tokens given to EndProcessTree
  // Process trees an earlier copy left running: their marks (as ProcessMark
  // gives them, "query 3" for token 3) and the batch file each runs.
  std::map<std::string, std::string> marked_running;
  std::vector<std::string> ended_marks;  // marks EndMarkedProcessTree ended
  std::set<std::string> open_to_others;  // directories WritableByOthers names
  int message_pumps = 0;
  int sockets_started = 0;
  int sockets_stopped = 0;
  std::vector<int32_t> timer_intervals;  // every interval armed, in order
  std::string current_directory;
  std::string unc_root;
  bool window_exists = false;
  bool window_closed = false;

  // ---- Driving the virtual clock ----
  struct Timer {
    uint32_t id;
    int32_t interval_ms;
    int64_t due_ms;
    std::function<void()> callback;
  };
  std::map<uint32_t, Timer> timers;
  int64_t clock_ms = 0;  // virtual milliseconds since the fake was made

  // Advances the clock to the earliest armed timer and runs its callback.
  // False when no timer is armed.
  bool FireNextTimer();
  // Advances the clock by `ms`, keeping `now` in step.
  void Advance(int64_t ms);
  // Writes a file, creating its directories.
  void PutFile(const std::string& path, const std::string& data);
  void MakeDirectories(const std::string& path);
  // Number of timers armed now.
  size_t ArmedTimers() const { return timers.size(); }

  // ---- Platform ----
  std::string CommandLine() override { return command_line; }
  std::string ProgramDirectory() override { return program_directory; }
  char Separator() override { return separator_; }
  std::string UtilityName() override { return separator_ == '\\' ? "lmutil.exe" : "lmutil"; }
  std::string BatchLineEnd() override { return separator_ == '\\' ? "\r\n" : "\n"; }
  std::string GetEnv(const std::string& name) override;
  // The POSIX rule, whichever the separator.
  std::string ReportTextToUtf8(std::string_view text) override { return Utf8OrWindows1252(text); }
  bool AcquireSingleInstance() override { return !another_copy_running; }
  void StopOtherCopies() override { ++stop_requests; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void Beep() override { ++beeps; }
  void LogProblem(const std::string& line) override { problems.push_back(line); }
  void OpenDocument(const std::string& path) override { opened.push_back(path); }
  void EnsureHiddenWindow() override { window_exists = true; }
  void CloseHiddenWindow() override;
  void ProcessMessages() override { ++message_pumps; }
  void RunMessageLoop() override;
  uint32_t SetTimer(int32_t interval_ms, std::function<void()> callback) override;
  void KillTimer(uint32_t id) override { timers.erase(id); }
  DateTime Now() override { return now; }
  int64_t MonotonicMs() override { return clock_ms; }
  // The fake's local time is UTC.
  int64_t UnixTime() override { return ToSerialSeconds(now); }
  std::string ShortDate(const DateTime& when) const override;
  std::string LongTime(const DateTime& when) const override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  std::optional<std::string> ReadFileFrom(const std::string& path, uint64_t offset) override;
  std::optional<std::string> ReadFilePart(const std::string& path, uint64_t offset,
                                          size_t most) override;
  // The fake's write time is its bytes' hash: a file written with other
  // bytes, however it was written, has another stamp.
  std::optional<FileStamp> Stamp(const std::string& path) override;
  Status WriteFile(const std::string& path, const std::string& data) override;
  Status ReplaceFile(const std::string& path, const std::string& data) override;
  Status AppendFile(const std::string& path, const std::string& data) override;
  Status CopyFile(const std::string& from, const std::string& to) override;
  Status RemoveFile(const std::string& path) override;
  bool FileExists(const std::string& path) override { return files.count(path) > 0; }
  bool DirectoryExists(const std::string& path) override;
  Status CreateDirectory(const std::string& path) override;
  bool CanListDirectory(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& directory,
                                     const std::string& prefix) override;
  Status ChangeDirectory(const std::string& path) override;
  bool WritableByOthers(const std::string& path) override {
    return open_to_others.count(path) > 0;
  }
  void SetUncRoot(const std::string& root) override { unc_root = root; }
  std::optional<uint64_t> StartBatchFile(const std::string& path) override;
  bool IsRunning(uint64_t token) override { return running.count(token) > 0; }
  void EndProcessTree(uint64_t token) override;
  std::string ProcessMark(uint64_t token) override;
  bool EndMarkedProcessTree(const std::string& mark, const std::string& path) override;
  bool SocketsStart() override;
  void SocketsStop() override { ++sockets_stopped; }
  uint32_t InetAddr(const std::string& text) override;
  std::optional<std::string> HostByAddr(uint32_t address) override;
  bool Interactive() override { return interactive && GetEnv(kUnattendedVariable) != "1"; }

 private:
  std::string Parent(const std::string& path) const;
  std::string WithoutTrailingSeparator(const std::string& path) const;
  bool CanWrite(const std::string& path);

  char separator_;
  uint32_t next_timer_id_ = 1;
  uint64_t next_token_ = 1;
};

}  // namespace quorin

#endif  // QUORIN_PLATFORM_FAKE_PLATFORM_H_
