/*
 * Implements the test platform over plain containers: files and directories live in maps and sets
 * keyed by exact path text, time is a millisecond counter that Advance carries into the calendar
 * `now` in whole seconds, and timers fire only when FireNextTimer or RunMessageLoop is called.
 * Writes, appends and copies go through CanWrite, so fail_write and a missing parent directory
 * fail all of them, while forget_write drops data only after those checks. Processes, sockets and
 * the resolver are counters, sets and maps that tests arrange beforehand and inspect afterwards.
 */
#include "platform/fake_platform.h"

#include <cstdio>
#include <functional>

namespace quorin {

FakePlatform::FakePlatform(char separator) : separator_(separator) {
  // The program directory exists from the start, so files can be written into it without
  // MakeDirectories.
  program_directory = separator == '\\' ? "C:\\Quorin" : "/opt/quorin";
  directories.insert(program_directory);
}

std::string FakePlatform::GetEnv(const std::string& name) {
  auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

void FakePlatform::CloseHiddenWindow() {
  window_exists = false;
  window_closed = true;
}

void FakePlatform::RunMessageLoop() {
  // A safety limit: a test that forgets to end the program fails instead of
  // running for ever.
  for (int steps = 0; steps < 1000000 && window_exists; ++steps) {
    // The loop also ends when the window is closed or no timer is armed.
    if (!FireNextTimer()) return;
  }
}

uint32_t FakePlatform::SetTimer(int32_t interval_ms, std::function<void()> callback) {
  // Ids start at 1 and are never reused; a zero or negative interval is due at once, and every
  // interval is recorded even if the timer is later killed.
  uint32_t id = next_timer_id_++;
  int64_t wait = interval_ms > 0 ? interval_ms : 0;
  timers[id] = Timer{id, interval_ms, clock_ms + wait, std::move(callback)};
  timer_intervals.push_back(interval_ms);
  return id;
}

bool FakePlatform::FireNextTimer() {
  if (timers.empty()) return false;
  auto next = timers.begin();
  // Linear search for the earliest due time; with a strict '<', ties go to the lowest id, since
  // the map is ordered by id.
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->second.due_ms < next->second.due_ms) next = it;
  }
  uint32_t id = next->first;
  // Advance also moves `now`, so the callback sees the due time on both clocks.
  Advance(next->second.due_ms - clock_ms);
  // The callback runs from a copy because a KillTimer on its own id would destroy the map entry
  // holding the function while it runs.
  std::function<void()> callback = next->second.callback;  // may kill itself
  callback();
  // Only a timer still present after its callback is re-armed, one interval after the current
  // clock; a killed one stays gone.
  auto again = timers.find(id);
  if (again != timers.end()) {
    again->second.due_ms = clock_ms + (again->second.interval_ms > 0 ? again->second.interval_ms : 0);
  }
  return true;
}

void FakePlatform::Advance(int64_t ms) {
  // Only whole seconds reach the calendar; carry the remainder.
  int64_t before = clock_ms / 1000;
  clock_ms += ms;
  // Example: at 1500 ms, advancing 700 gives 2200, and 2 − 1 = one second moves `now` while the
  // 200 ms wait for the next carry; a negative step never moves `now` back.
  int64_t seconds = clock_ms / 1000 - before;
  if (seconds > 0) now = FromSerialSeconds(ToSerialSeconds(now) + seconds);
}

std::string FakePlatform::ShortDate(const DateTime& when) const {
  char buffer[32];
  // Any locale other than "us" takes the zero-padded year-month-day form.
  if (locale == "us") {
    std::snprintf(buffer, sizeof buffer, "%d/%d/%04d", when.month, when.day, when.year);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", when.year, when.month, when.day);
  }
  return buffer;
}

std::string FakePlatform::LongTime(const DateTime& when) const {
  char buffer[32];
  if (locale == "us") {
    // Midnight and noon show as 12: hour 0 gives 12 AM, hour 12 gives 12 PM, hour 13 gives 1 PM.
    int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
    std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour12, when.minute, when.second,
                  when.hour < 12 ? "AM" : "PM");
  } else {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", when.hour, when.minute, when.second);
  }
  return buffer;
}

std::string FakePlatform::WithoutTrailingSeparator(const std::string& path) const {
  std::string p = path;
  while (p.size() > 1 && p.back() == separator_) p.pop_back();
  return p;
}

std::string FakePlatform::Parent(const std::string& path) const {
  // Text before the last separator; empty when there is none, as for a root such as "C:".
  size_t at = path.rfind(separator_);
  if (at == std::string::npos) return std::string();
  return path.substr(0, at);
}

bool FakePlatform::DirectoryExists(const std::string& path) {
  std::string p = WithoutTrailingSeparator(path);
  if (p.empty()) return false;
  // A path with no separator, such as "C:", or a lone separator counts as an existing root; an
  // empty path does not exist.
  if (p.find(separator_) == std::string::npos || p == std::string(1, separator_)) {
    return true;  // a root
  }
  return directories.count(p) > 0;
}

bool FakePlatform::CanWrite(const std::string& path) {
  if (fail_write && fail_write(path)) return false;
  // A path naming a directory cannot be written as a file.
  if (directories.count(WithoutTrailingSeparator(path)) > 0) return false;  // a directory
  // A name with no separator has an empty parent and is writable; "C:\missing\quorin.prom" fails
  // because "C:\missing" was never made.
  return DirectoryExists(Parent(path)) || Parent(path).empty();
}

std::optional<std::string> FakePlatform::ReadFile(const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakePlatform::ReadFileFrom(const std::string& path, uint64_t offset) {
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  // An offset at or past the end gives an empty text, not a failure; only a missing file gives
  // nullopt.
  if (offset >= it->second.size()) return std::string();
  return it->second.substr(offset);
}

std::optional<std::string> FakePlatform::ReadFilePart(const std::string& path, uint64_t offset,
                                                      size_t most) {
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  if (offset >= it->second.size()) return std::string();
  // `most` caps the length; near the end fewer bytes come back.
  return it->second.substr(offset, most);
}

std::optional<FileStamp> FakePlatform::Stamp(const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  // Size plus a hash of the bytes: rewriting the same bytes gives the same stamp.
  return FileStamp{it->second.size(), static_cast<int64_t>(std::hash<std::string>()(it->second))};
}

Status FakePlatform::WriteFile(const std::string& path, const std::string& data) {
  if (!CanWrite(path)) return Status::Error("cannot write " + path);
  // Checked after CanWrite, so a forgotten write still fails wherever a kept one would.
  if (forget_write && forget_write(path)) return Status::Ok();
  files[path] = data;
  return Status::Ok();
}

Status FakePlatform::ReplaceFile(const std::string& path, const std::string& data) {
  // Same as WriteFile: assigning the map entry replaces the whole text at once.
  return WriteFile(path, data);
}

Status FakePlatform::AppendFile(const std::string& path, const std::string& data) {
  if (!CanWrite(path)) return Status::Error("cannot write " + path);
  // Appending to a missing file creates it.
  files[path] += data;
  return Status::Ok();
}

Status FakePlatform::CopyFile(const std::string& from, const std::string& to) {
  auto it = files.find(from);
  // A missing source fails before the destination is checked; the destination then goes through
  // WriteFile, so fail_write and forget_write apply to it.
  if (it == files.end()) return Status::Error("cannot read " + from);
  std::string data = it->second;
  return WriteFile(to, data);
}

Status FakePlatform::RemoveFile(const std::string& path) {
  if (fail_write && fail_write(path)) return Status::Error("cannot remove " + path);
  // Removing a file that is absent succeeds.
  files.erase(path);
  return Status::Ok();
}

Status FakePlatform::CreateDirectory(const std::string& path) {
  std::string p = WithoutTrailingSeparator(path);
  if (fail_write && fail_write(p)) return Status::Error("cannot create " + path);
  // Fails when the parent is missing, the directory already exists or a file has that path, so one
  // call creates one level only.
  if (!DirectoryExists(Parent(p)) || DirectoryExists(p) || files.count(p) > 0) {
    return Status::Error("cannot create " + path);
  }
  directories.insert(p);
  return Status::Ok();
}

bool FakePlatform::CanListDirectory(const std::string& path) {
  return DirectoryExists(path) && unlistable.count(WithoutTrailingSeparator(path)) == 0;
}

std::vector<std::string> FakePlatform::ListFiles(const std::string& directory,
                                                const std::string& prefix) {
  std::vector<std::string> names;
  // A missing or unlistable directory gives an empty list, the same as an empty directory.
  if (!CanListDirectory(directory)) return names;
  const std::string parent = WithoutTrailingSeparator(directory);
  // The map is sorted by path, so the names come out sorted by bytes.
  for (const auto& [path, data] : files) {
    // Only direct children: a file in a subdirectory has a longer parent and is skipped.
    if (Parent(path) != parent) continue;
    std::string name = path.substr(parent.size() + 1);
    // An empty prefix matches every name.
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(std::move(name));
  }
  return names;
}

Status FakePlatform::ChangeDirectory(const std::string& path) {
  if (!DirectoryExists(path)) return Status::Error("no directory " + path);
  current_directory = path;
  return Status::Ok();
}

void FakePlatform::PutFile(const std::string& path, const std::string& data) {
  MakeDirectories(Parent(path));
  files[path] = data;
}

void FakePlatform::MakeDirectories(const std::string& path) {
  std::string p = WithoutTrailingSeparator(path);
  // Inserts the path and each ancestor up to, but not including, the root; "C:\metrics" adds only
  // itself, since "C:" has no separator.
  while (!p.empty() && p.find(separator_) != std::string::npos && p != std::string(1, separator_)) {
    directories.insert(p);
    p = Parent(p);
  }
}

std::optional<uint64_t> FakePlatform::StartBatchFile(const std::string& path) {
  if (start_fails) return std::nullopt;
  started.push_back(path);
  // Tokens start at 1 and only grow, so none is given twice.
  uint64_t token = next_token_++;
  running.insert(token);
  return token;
}

void FakePlatform::EndProcessTree(uint64_t token) {
  // Only a running token is recorded, so ending the same tree twice, or an unknown token, adds
  // nothing to ended_trees.
  if (running.erase(token) > 0) ended_trees.push_back(token);
}

std::string FakePlatform::ProcessMark(uint64_t token) {
  // Empty once the process no longer runs, so a stale token has no mark.
  return running.count(token) > 0 ? "query " + std::to_string(token) : std::string();
}

bool FakePlatform::EndMarkedProcessTree(const std::string& mark, const std::string& path) {
  auto it = marked_running.find(mark);
  // Both the mark and its batch file path must match; any mismatch ends nothing.
  if (it == marked_running.end() || it->second != path) return false;
  marked_running.erase(it);
  ended_marks.push_back(mark);
  return true;
}

bool FakePlatform::SocketsStart() {
  // A failed start is not counted, so started and stopped counts stay comparable.
  if (sockets_fail) return false;
  ++sockets_started;
  return true;
}

uint32_t FakePlatform::InetAddr(const std::string& text) {
  // Dotted decimal only; enough for tests.
  unsigned parts[4];
  char tail;
  // sscanf returns 5 when text follows the fourth number and fewer than 4 when a part is missing,
  // so both are rejected.
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                  &tail) != 4) {
    return 0xFFFFFFFFu;
  }
  for (unsigned p : parts) {
    if (p > 255) return 0xFFFFFFFFu;
  }
  // Network byte order: the first part is the lowest byte in memory.
  return parts[0] | parts[1] << 8 | parts[2] << 16 | static_cast<uint32_t>(parts[3]) << 24;
}

std::optional<std::string> FakePlatform::HostByAddr(uint32_t address) {
  auto it = reverse.find(address);
  if (it == reverse.end()) return std::nullopt;
  return it->second;
}

}  // namespace quorin
