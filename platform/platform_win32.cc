// The platform on Windows: thread timers and a hidden top-level window in a
// GetMessage loop, files and processes through kernel32, the browser through
// shell32, reverse lookups through wsock32. Only the ...A functions are used,
// so every text stays in the ANSI code page the program's files are written
// in; only the metrics file's names are turned into UTF-8 (ReportTextToUtf8).

#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <winsock.h>

// <windows.h> maps these names to their ...A functions, which would rename
// the seam's methods below.
#undef CopyFile
#undef CreateDirectory
#undef ReplaceFile

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/utf8.h"

namespace quorin {
namespace {

constexpr char kCaption[] = "Quorin";
constexpr char kWindowClass[] = "frmDummy";  // the hidden window whose life is the program's
constexpr char kMessageFileVariable[] = "QUORIN_MESSAGE_FILE";
// Marks the hidden window whose destruction ends the message loop.
constexpr LONG_PTR kEndsLoop = 1;

// Owns a kernel handle and closes it.
class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle = nullptr)
      : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() {
    if (handle_) CloseHandle(handle_);
  }

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HANDLE handle_;
};

// Owns a FindFirstFileA search and closes it.
class UniqueSearch {
 public:
  explicit UniqueSearch(HANDLE search) : search_(search) {}
  UniqueSearch(const UniqueSearch&) = delete;
  UniqueSearch& operator=(const UniqueSearch&) = delete;
  ~UniqueSearch() {
    if (search_ != INVALID_HANDLE_VALUE) FindClose(search_);
  }

  explicit operator bool() const { return search_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE search_;
};

// The system's text for an error code, without its closing line break.
std::string ErrorText(DWORD code) {
  char* buffer = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text(buffer ? buffer : "", buffer ? length : 0);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text.empty() ? "system error " + std::to_string(code) : text;
}

// A failure naming what was done, the path and the last OS error.
Status Failure(const std::string& what, const std::string& path) {
  DWORD code = GetLastError();
  return Status::Error(what + " " + path + ": " + ErrorText(code));
}

// ---- The process ----

// What follows the program path (quoted or not) and the blanks after it.
std::string ArgumentsOf(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos) return std::string();
  if (line[at] == '"') {
    size_t close = line.find('"', at + 1);
    at = close == std::string::npos ? line.size() : close + 1;
  } else {
    at = line.find_first_of(" \t", at);
  }
  at = line.find_first_not_of(" \t", at);
  return at == std::string::npos ? std::string() : line.substr(at);
}

std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::string SystemDirectory() {
  char buffer[MAX_PATH];
  UINT length = GetSystemDirectoryA(buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return "C:\\Windows\\System32";
  return std::string(buffer, length);
}

// The name of a kernel object of one executable: its full path, upper-cased
// (Windows paths ignore letter case), with the backslashes that a kernel
// object name may not hold replaced, after `kind` ("Quorin" for the
// single-instance mutex).
std::string PathObjectName(const std::string& kind, std::string path) {
  if (!path.empty()) CharUpperBuffA(&path[0], static_cast<DWORD>(path.size()));
  std::replace(path.begin(), path.end(), '\\', '/');
  return kind + ":" + path;
}

std::string InstanceMutexName(const std::string& path) {
  return "Local\\" + PathObjectName("Quorin", path);
}

// The event that the copy holding the single-instance mutex waits on: STOP
// from the same path sets it. An event rather than a window found by its
// name, because a copy started by the Task Scheduler with nobody logged on
// has its windows in a window station of its own, where a STOP run by
// another task cannot find them, while both share the session's names.
std::string StopEventName(const std::string& path) { return PathObjectName("QuorinStop", path); }

// A started process and the job object that holds it and everything it
// starts; ending the job ends the whole tree.
struct StartedProcess {
  UniqueHandle process;
  UniqueHandle job;  // empty when the process could not be put in a job
};

// A job object whose processes all end when its last handle closes: when the
// program ends, however it ends, the query it started goes with it.
UniqueHandle KillOnCloseJob() {
  UniqueHandle job(CreateJobObjectA(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  // A job that cannot end its processes with it still ends them on demand.
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

// Starts `command_line` with a hidden window and without a console, without
// waiting. `program` is the full path of the executable, so that nothing in
// the current directory (the HTML directory) can stand in for it. With
// `in_job` the process starts suspended and runs only once it is in a job
// object of its own, so that none of its children escapes the job.
StartedProcess StartHidden(const std::string& program, const std::string& command_line,
                           bool in_job = false) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  // CreateProcessA may write into the command line it is given.
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  const DWORD flags = CREATE_NO_WINDOW | (in_job ? CREATE_SUSPENDED : 0);
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                      nullptr, &startup, &info)) {
    return StartedProcess();
  }
  UniqueHandle thread(info.hThread);
  StartedProcess started{UniqueHandle(info.hProcess), UniqueHandle()};
  if (in_job) {
    started.job = KillOnCloseJob();
    // Without a job the query still runs; only ending it early is lost.
    if (started.job && !AssignProcessToJobObject(started.job.get(), started.process.get())) {
      started.job = UniqueHandle();
    }
    ResumeThread(thread.get());
  }
  return started;
}

// A process's creation time, in the 100 ns steps of a FILETIME; 0 when it
// cannot be asked.
uint64_t CreationTime(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The file name of a process's executable, upper-cased ("CMD.EXE"), or
// empty when it cannot be asked.
std::string ImageName(HANDLE process) {
  char buffer[MAX_PATH];
  DWORD size = sizeof buffer;
  if (!QueryFullProcessImageNameA(process, 0, buffer, &size)) return std::string();
  std::string path(buffer, size);
  std::string name = path.substr(path.find_last_of("\\/") + 1);
  if (!name.empty()) CharUpperBuffA(&name[0], static_cast<DWORD>(name.size()));
  return name;
}

// Opens a process to end it, when it still is the one created at `created`.
UniqueHandle OpenSameProcess(DWORD pid, uint64_t created) {
  UniqueHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
  if (!process || CreationTime(process.get()) != created) return UniqueHandle();
  return process;
}

// Ends the process `pid` (created at `created`) and, first, every process it
// started after its own start, whose ids outlive no process they name.
void EndTreeOf(DWORD pid, uint64_t created, int depth = 0) {
  UniqueHandle process = OpenSameProcess(pid, created);
  if (!process) return;
  std::vector<DWORD> children;
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  if (snapshot && Process32First(snapshot.get(), &entry)) {
    do {
      if (entry.th32ParentProcessID == pid && entry.th32ProcessID != pid) {
        children.push_back(entry.th32ProcessID);
      }
    } while (Process32Next(snapshot.get(), &entry));
  }
  for (DWORD child : children) {
    UniqueHandle handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child));
    const uint64_t child_created = handle ? CreationTime(handle.get()) : 0;
    // A process older than its "parent" was started by another that had the id before.
    if (child_created >= created && depth < 8) EndTreeOf(child, child_created, depth + 1);
  }
  TerminateProcess(process.get(), 1);
  WaitForSingleObject(process.get(), 5000);
}

// ---- The hidden window and the timers ----

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_CLOSE (as STOP and taskkill send it) goes to DefWindowProcA, which destroys
  // the window; its destruction ends the message loop.
  if (message == WM_DESTROY && GetWindowLongPtrA(window, GWLP_USERDATA) == kEndsLoop) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void RegisterHiddenWindowClass() {
  static const bool registered = [] {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = HiddenWindowProc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = kWindowClass;
    return RegisterClassA(&window_class) != 0;
  }();
  (void)registered;
}

// Thread timers carry no context, so their callbacks live here by timer id.
std::map<UINT_PTR, std::function<void()>>& TimerCallbacks() {
  static std::map<UINT_PTR, std::function<void()>> callbacks;
  return callbacks;
}

void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = TimerCallbacks().find(id);
  if (it == TimerCallbacks().end()) return;
  std::function<void()> callback = it->second;  // it may kill its own timer
  callback();
}

// ---- Files ----

UniqueHandle OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return UniqueHandle(CreateFileA(path.c_str(), access, share, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Reading shares everything: the report may still be open in the utility's
// redirection, a page in a browser.
UniqueHandle OpenForReading(const std::string& path) {
  return OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  OPEN_EXISTING);
}

// Reads from the file pointer on. The text gets room for the file as it
// stands, so that a large one is not copied again each time the text
// outgrows its room; one that grows meanwhile is still read to its end.
std::optional<std::string> ReadToEnd(HANDLE file) {
  std::string data;
  LARGE_INTEGER size;
  LARGE_INTEGER position;
  LARGE_INTEGER none;
  none.QuadPart = 0;
  if (GetFileSizeEx(file, &size) && SetFilePointerEx(file, none, &position, FILE_CURRENT) &&
      size.QuadPart > position.QuadPart) {
    data.reserve(static_cast<size_t>(size.QuadPart - position.QuadPart));
  }
  std::vector<char> buffer(65536);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return std::nullopt;
    }
    if (got == 0) return data;
    data.append(buffer.data(), got);
  }
}

bool WriteAll(HANDLE file, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(file, data.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

// Opens `path` with `disposition`, moves to its end when `at_end`, writes.
// An append that fails part-way is cut back to where it began (or the file it
// created removed), so the file never keeps half a record: a full disk would
// otherwise leave a broken line that the next append follows.
Status WriteTo(const std::string& path, const std::string& data, DWORD disposition, bool at_end) {
  UniqueHandle file = OpenFile(path, GENERIC_WRITE, FILE_SHARE_READ, disposition);
  if (!file) return Failure("cannot write", path);
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  LARGE_INTEGER zero{};
  LARGE_INTEGER start{};
  if (at_end && !SetFilePointerEx(file.get(), zero, &start, FILE_END)) {
    return Failure("cannot write", path);
  }
  if (WriteAll(file.get(), data)) return Status::Ok();
  Status failure = Failure("cannot write", path);
  if (at_end && created) {
    file = UniqueHandle();  // closed, so it can be deleted
    DeleteFileA(path.c_str());
  } else if (at_end && SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) {
    SetEndOfFile(file.get());
  }
  return failure;
}

std::optional<WIN32_FILE_ATTRIBUTE_DATA> Attributes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return data;
}

bool IsDirectory(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

SYSTEMTIME ToSystemTime(const DateTime& when) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(when.year);
  time.wMonth = static_cast<WORD>(when.month);
  time.wDay = static_cast<WORD>(when.day);
  time.wHour = static_cast<WORD>(when.hour);
  time.wMinute = static_cast<WORD>(when.minute);
  time.wSecond = static_cast<WORD>(when.second);
  return time;
}

// The Win32 side of the seam. One copy lives as long as the program.
class Win32Platform : public Platform {
 public:
  Win32Platform() = default;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;
  ~Win32Platform() override;

  std::string CommandLine() override { return ArgumentsOf(GetCommandLineA()); }
  std::string ProgramDirectory() override;
  char Separator() override { return '\\'; }
  std::string UtilityName() override { return "lmutil.exe"; }
  std::string BatchLineEnd() override { return "\r\n"; }
  std::string GetEnv(const std::string& name) override;
  bool AcquireSingleInstance() override;
  void StopOtherCopies() override;

  void ShowMessage(const std::string& text) override;
  void Beep() override { MessageBeep(MB_OK); }
  // The program runs without a console on Windows: problems stay silent.
  void LogProblem(const std::string&) override {}
  void OpenDocument(const std::string& path) override;
  void EnsureHiddenWindow() override;
  void CloseHiddenWindow() override;
  void ProcessMessages() override;
  void RunMessageLoop() override;

  uint32_t SetTimer(int32_t interval_ms, std::function<void()> callback) override;
  void KillTimer(uint32_t id) override;

  DateTime Now() override;
  int64_t MonotonicMs() override { return static_cast<int64_t>(GetTickCount64()); }
  int64_t UnixTime() override;
  std::string ShortDate(const DateTime& when) const override;
  std::string LongTime(const DateTime& when) const override;

  std::optional<std::string> ReadFile(const std::string& path) override;
  std::optional<std::string> ReadFileFrom(const std::string& path, uint64_t offset) override;
  std::optional<std::string> ReadFilePart(const std::string& path, uint64_t offset,
                                          size_t most) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;
  Status WriteFile(const std::string& path, const std::string& data) override;
  Status ReplaceFile(const std::string& path, const std::string& data) override;
  Status AppendFile(const std::string& path, const std::string& data) override;
  Status CopyFile(const std::string& from, const std::string& to) override;
  Status RemoveFile(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  Status CreateDirectory(const std::string& path) override;
  bool CanListDirectory(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& directory,
                                     const std::string& prefix) override;
  Status ChangeDirectory(const std::string& path) override;
  // Who may write where is an access control list on Windows, which the
  // program does not judge.
  bool WritableByOthers(const std::string&) override { return false; }
  void SetUncRoot(const std::string&) override {}

  std::optional<uint64_t> StartBatchFile(const std::string& path) override;
  bool IsRunning(uint64_t token) override;
  void EndProcessTree(uint64_t token) override;
  std::string ProcessMark(uint64_t token) override;
  bool EndMarkedProcessTree(const std::string& mark, const std::string& path) override;

  std::string ReportTextToUtf8(std::string_view text) override;

  bool SocketsStart() override;
  void SocketsStop() override { WSACleanup(); }
  uint32_t InetAddr(const std::string& text) override;
  std::optional<std::string> HostByAddr(uint32_t address) override;

  bool Interactive() override;

 private:
  bool HasWindow() const { return window_ != nullptr && IsWindow(window_); }
  // Makes this path's stop event and a thread that closes the hidden window
  // once the event is set. Without them STOP cannot reach this copy, which
  // runs on all the same.
  void WatchForStop();
  static DWORD WINAPI StopWatcher(void* self);

  UniqueHandle instance_mutex_;
  HWND window_ = nullptr;
  bool window_ever_created_ = false;
  std::set<UINT_PTR> timers_;
  std::map<uint64_t, StartedProcess> processes_;
  uint64_t next_token_ = 1;
  UniqueHandle stop_event_;     // set by STOP from the same path
  UniqueHandle watcher_done_;   // set when the platform goes
  UniqueHandle watcher_;        // the thread waiting on both
  std::atomic<HWND> stop_target_{nullptr};  // the hidden window, for the watcher
};

Win32Platform::~Win32Platform() {
  if (watcher_) {
    SetEvent(watcher_done_.get());
    WaitForSingleObject(watcher_.get(), INFINITE);
  }
  std::set<UINT_PTR> armed = timers_;
  for (UINT_PTR id : armed) KillTimer(static_cast<uint32_t>(id));
  if (HasWindow()) {
    // Gone with the platform, not closed by the program: no WM_QUIT is left
    // behind for a later message loop.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

// ---- The process ----

std::string Win32Platform::ProgramDirectory() {
  std::string path = ExecutablePath();
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Win32Platform::GetEnv(const std::string& name) {
  std::vector<char> buffer(256);
  for (;;) {
    DWORD length = GetEnvironmentVariableA(name.c_str(), buffer.data(),
                                           static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(length);  // the size needed, with the terminating zero
  }
}

bool Win32Platform::AcquireSingleInstance() {
  std::string name = InstanceMutexName(ExecutablePath());
  instance_mutex_ = UniqueHandle(CreateMutexA(nullptr, FALSE, name.c_str()));
  DWORD error = GetLastError();
  // Access is denied when another user's copy created the mutex.
  if (!instance_mutex_) return error != ERROR_ACCESS_DENIED;
  if (error == ERROR_ALREADY_EXISTS) return false;
  WatchForStop();
  return true;
}

void Win32Platform::WatchForStop() {
  if (watcher_) return;
  // Auto-reset: one STOP wakes the one copy that waits.
  stop_event_ = UniqueHandle(
      CreateEventA(nullptr, FALSE, FALSE, ("Local\\" + StopEventName(ExecutablePath())).c_str()));
  watcher_done_ = UniqueHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!stop_event_ || !watcher_done_) return;
  watcher_ = UniqueHandle(CreateThread(nullptr, 0, StopWatcher, this, 0, nullptr));
}

// Runs on its own thread: only PostMessageA, which may be called from any
// thread, reaches the window; its WM_CLOSE then ends the message loop as a
// close from outside does.
DWORD WINAPI Win32Platform::StopWatcher(void* self) {
  Win32Platform& platform = *static_cast<Win32Platform*>(self);
  HANDLE waits[] = {platform.stop_event_.get(), platform.watcher_done_.get()};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return 0;
  // A STOP that comes before the hidden window exists waits for it.
  for (;;) {
    HWND window = platform.stop_target_.load();
    if (window != nullptr && PostMessageA(window, WM_CLOSE, 0, 0)) return 0;
    if (WaitForSingleObject(platform.watcher_done_.get(), 100) == WAIT_OBJECT_0) return 0;
  }
}

// The running copy's event is in its session's names; a STOP from another
// session (a desktop, while the copy runs in the services' session) finds it
// among the global names, when its account may set it.
void Win32Platform::StopOtherCopies() {
  const std::string name = StopEventName(ExecutablePath());
  for (const char* scope : {"Local\\", "Global\\"}) {
    UniqueHandle event(OpenEventA(EVENT_MODIFY_STATE, FALSE, (scope + name).c_str()));
    if (event) {
      SetEvent(event.get());
      return;
    }
  }
}

// ---- The user interface ----

// When the environment variable QUORIN_MESSAGE_FILE names a file, messages
// are appended to it (each followed by CR LF) instead of being shown: the
// end-to-end tests run the program under Wine without a display and read
// the messages from that file.
void Win32Platform::ShowMessage(const std::string& text) {
  std::string message_file = GetEnv(kMessageFileVariable);
  if (!message_file.empty()) {
    AppendFile(message_file, text + "\r\n");
    return;
  }
  MessageBoxA(nullptr, text.c_str(), kCaption, MB_OK);
}

void Win32Platform::OpenDocument(const std::string& path) {
  ShellExecuteA(window_, "open", path.c_str(), "", "", SW_SHOWNORMAL);
}

void Win32Platform::EnsureHiddenWindow() {
  if (HasWindow()) return;
  RegisterHiddenWindowClass();
  // Never shown: created without WS_VISIBLE.
  window_ = CreateWindowExA(0, kWindowClass, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  if (!window_) return;
  SetWindowLongPtrA(window_, GWLP_USERDATA, kEndsLoop);
  window_ever_created_ = true;
  stop_target_.store(window_);
}

void Win32Platform::CloseHiddenWindow() {
  stop_target_.store(nullptr);
  if (HasWindow()) DestroyWindow(window_);
  window_ = nullptr;
}

void Win32Platform::ProcessMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Leave it for the message loop, which ends on it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void Win32Platform::RunMessageLoop() {
  if (!window_ever_created_) return;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// ---- Timers ----

uint32_t Win32Platform::SetTimer(int32_t interval_ms, std::function<void()> callback) {
  UINT interval = static_cast<UINT>(std::max<int32_t>(interval_ms, 0));
  UINT_PTR id = ::SetTimer(nullptr, 0, interval, TimerProc);
  if (id == 0) return 0;
  TimerCallbacks()[id] = std::move(callback);
  timers_.insert(id);
  return static_cast<uint32_t>(id);
}

void Win32Platform::KillTimer(uint32_t id) {
  ::KillTimer(nullptr, id);
  TimerCallbacks().erase(id);
  timers_.erase(id);
}

// ---- The clock and the locale ----

DateTime Win32Platform::Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return DateTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// FILETIME counts 100 ns intervals since 1601-01-01 UTC.
int64_t Win32Platform::UnixTime() {
  constexpr int64_t kTicksPerSecond = 10000000;
  constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const int64_t ticks = static_cast<int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
  return (ticks - kTicksFrom1601To1970) / kTicksPerSecond;
}

std::string Win32Platform::ShortDate(const DateTime& when) const {
  SYSTEMTIME time = ToSystemTime(when);
  char buffer[128];
  int length = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, buffer,
                              sizeof buffer);
  // Windows formats no date before 1601.
  return length > 0 ? std::string(buffer, length - 1) : FormatIsoDate(when);
}

std::string Win32Platform::LongTime(const DateTime& when) const {
  SYSTEMTIME time = ToSystemTime(when);
  char buffer[128];
  int length = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, length - 1) : FormatClock(when);
}

// ---- Files ----

std::optional<std::string> Win32Platform::ReadFile(const std::string& path) {
  UniqueHandle file = OpenForReading(path);
  if (!file) return std::nullopt;
  return ReadToEnd(file.get());
}

std::optional<std::string> Win32Platform::ReadFileFrom(const std::string& path, uint64_t offset) {
  UniqueHandle file = OpenForReading(path);
  if (!file) return std::nullopt;
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN)) return std::nullopt;
  return ReadToEnd(file.get());
}

std::optional<std::string> Win32Platform::ReadFilePart(const std::string& path,
                                                       uint64_t offset, size_t most) {
  UniqueHandle file = OpenForReading(path);
  if (!file) return std::nullopt;
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN)) return std::nullopt;
  std::string data;
  std::vector<char> buffer(65536);
  while (data.size() < most) {
    const size_t want = std::min(buffer.size(), most - data.size());
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(want), &got, nullptr)) {
      return std::nullopt;
    }
    if (got == 0) break;
    data.append(buffer.data(), got);
  }
  return data;
}

std::optional<FileStamp> Win32Platform::Stamp(const std::string& path) {
  std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = Attributes(path);
  if (!data || IsDirectory(*data)) return std::nullopt;
  const FILETIME written = data->ftLastWriteTime;  // 100 ns since 1601
  return FileStamp{static_cast<uint64_t>(data->nFileSizeHigh) << 32 | data->nFileSizeLow,
                   static_cast<int64_t>(static_cast<uint64_t>(written.dwHighDateTime) << 32 |
                                        written.dwLowDateTime)};
}

Status Win32Platform::WriteFile(const std::string& path, const std::string& data) {
  return WriteTo(path, data, CREATE_ALWAYS, false);
}

Status Win32Platform::ReplaceFile(const std::string& path, const std::string& data) {
  std::string temporary = path + ".tmp";
  Status written = WriteFile(temporary, data);
  if (!written.ok()) {
    DeleteFileA(temporary.c_str());
    return written;
  }
  // Fails while another process holds the old file open without sharing
  // deletion (a browser showing a page): the old file then stays.
  if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    Status failed = Failure("cannot replace", path);
    DeleteFileA(temporary.c_str());
    return failed;
  }
  return Status::Ok();
}

Status Win32Platform::AppendFile(const std::string& path, const std::string& data) {
  return WriteTo(path, data, OPEN_ALWAYS, true);
}

Status Win32Platform::CopyFile(const std::string& from, const std::string& to) {
  if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) return Failure("cannot copy " + from + " to", to);
  return Status::Ok();
}

Status Win32Platform::RemoveFile(const std::string& path) {
  if (DeleteFileA(path.c_str())) return Status::Ok();
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Status::Ok();
  SetLastError(error);
  return Failure("cannot remove", path);
}

bool Win32Platform::FileExists(const std::string& path) {
  std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = Attributes(path);
  return data && !IsDirectory(*data);
}

// GetFileAttributes accepts a directory path with a trailing backslash.
bool Win32Platform::DirectoryExists(const std::string& path) {
  std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = Attributes(path);
  return data && IsDirectory(*data);
}

Status Win32Platform::CreateDirectory(const std::string& path) {
  if (!CreateDirectoryA(path.c_str(), nullptr)) return Failure("cannot create", path);
  return Status::Ok();
}

std::vector<std::string> Win32Platform::ListFiles(const std::string& directory,
                                                 const std::string& prefix) {
  std::vector<std::string> names;
  std::string pattern = directory;
  if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
  pattern += prefix + "*";
  WIN32_FIND_DATAA found;
  HANDLE handle = FindFirstFileA(pattern.c_str(), &found);
  UniqueSearch search(handle);
  if (!search) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(handle, &found));
  std::sort(names.begin(), names.end());
  return names;
}

bool Win32Platform::CanListDirectory(const std::string& path) {
  std::string pattern = path;
  if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  UniqueSearch search(FindFirstFileA(pattern.c_str(), &found));
  return static_cast<bool>(search);
}

// The current directory of a Win32 process includes its drive, so a full
// path changes both.
Status Win32Platform::ChangeDirectory(const std::string& path) {
  if (!SetCurrentDirectoryA(path.c_str())) return Failure("cannot change to", path);
  return Status::Ok();
}

// ---- Processes ----

std::optional<uint64_t> Win32Platform::StartBatchFile(const std::string& path) {
  // cmd.exe /c strips the outer pair of quotes and keeps the inner pair, so
  // a path with blanks stays one word.
  StartedProcess process = StartHidden(SystemDirectory() + "\\cmd.exe",
                                       "cmd.exe /c \"\"" + path + "\"\"", /*in_job=*/true);
  if (!process.process) return std::nullopt;
  uint64_t token = next_token_++;
  processes_[token] = std::move(process);
  return token;
}

bool Win32Platform::IsRunning(uint64_t token) {
  auto it = processes_.find(token);
  if (it == processes_.end()) return false;
  if (WaitForSingleObject(it->second.process.get(), 0) == WAIT_TIMEOUT) return true;
  processes_.erase(it);
  return false;
}

void Win32Platform::EndProcessTree(uint64_t token) {
  auto it = processes_.find(token);
  if (it == processes_.end()) return;
  StartedProcess& started = it->second;
  if (!started.job || !TerminateJobObject(started.job.get(), 1)) {
    TerminateProcess(started.process.get(), 1);
  }
  // Ending is asynchronous; a few seconds is plenty for a process told to end.
  WaitForSingleObject(started.process.get(), 5000);
  processes_.erase(it);
}

// "4242 133...": the process id of cmd.exe and its creation time.
std::string Win32Platform::ProcessMark(uint64_t token) {
  auto it = processes_.find(token);
  if (it == processes_.end()) return std::string();
  HANDLE process = it->second.process.get();
  if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT) return std::string();
  return std::to_string(GetProcessId(process)) + " " + std::to_string(CreationTime(process));
}

// The job of a copy that ended, however it ended, ended its processes with
// it; this ends what a job could not hold. Another process's command line
// cannot be read through the ...A functions, so the batch file is known by
// its cmd.exe, whose creation time the id must still have.
bool Win32Platform::EndMarkedProcessTree(const std::string& mark, const std::string&) {
  unsigned long pid = 0;
  unsigned long long created = 0;
  if (std::sscanf(mark.c_str(), "%lu %llu", &pid, &created) != 2 || pid == 0) return false;
  if (pid == GetCurrentProcessId()) return false;
  UniqueHandle process = OpenSameProcess(static_cast<DWORD>(pid), created);
  if (!process || WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) return false;
  if (ImageName(process.get()) != "CMD.EXE") return false;
  EndTreeOf(static_cast<DWORD>(pid), created);
  return true;
}

// ---- Texts ----

// The report's bytes are in the ANSI code page (lmutil's output as cmd.exe
// redirects it): through UTF-16 into UTF-8.
std::string Win32Platform::ReportTextToUtf8(std::string_view text) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return Windows1252ToUtf8(text);
  const int length = static_cast<int>(text.size());
  const int wide_length = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (wide_length <= 0) return Windows1252ToUtf8(text);
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), wide_length);
  const int utf8_length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (utf8_length <= 0) return Windows1252ToUtf8(text);
  std::string out(static_cast<size_t>(utf8_length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, out.data(), utf8_length, nullptr,
                      nullptr);
  return out;
}

// ---- Who is there ----

// A window station without WSF_VISIBLE (a scheduled task run whether the
// user is logged on or not, a service) shows its windows to no one: a
// message box there would wait for ever. When the flags cannot be read the
// program behaves as it always has.
bool Win32Platform::Interactive() {
  if (GetEnv(kUnattendedVariable) == "1") return false;
  HWINSTA station = GetProcessWindowStation();
  USEROBJECTFLAGS flags{};
  if (station == nullptr ||
      !GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) {
    return true;
  }
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

// ---- Name resolution ----

bool Win32Platform::SocketsStart() {
  WSADATA data{};
  return WSAStartup(0x0101, &data) == 0;
}

uint32_t Win32Platform::InetAddr(const std::string& text) {
  return static_cast<uint32_t>(inet_addr(text.c_str()));
}

std::optional<std::string> Win32Platform::HostByAddr(uint32_t address) {
  const hostent* host = gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
  if (host == nullptr || host->h_name == nullptr) return std::nullopt;
  return std::string(host->h_name);
}

}  // namespace

std::unique_ptr<Platform> CreatePlatform() { return std::make_unique<Win32Platform>(); }

}  // namespace quorin
