#ifndef QUORIN_PLATFORM_PLATFORM_H_
#define QUORIN_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "text/calendar.h"

namespace quorin {

// Everything the program asks of the operating system. There are three
// implementations: Win32 (platform_win32.cc), POSIX (platform_posix.cc) and
// a fake for tests (fake_platform.h). Nothing else in the program includes
// an OS header or reads the real clock, environment or locale.
//
// Paths are the program's own texts: on Windows with backslashes, on POSIX
// with slashes. A path that begins with two backslashes is a UNC path
// (\\server\share\rest); the POSIX side maps it below the UNC root.
// A file's size and last write time: whether a file changed since it was
// last looked at, without reading it.
struct FileStamp {
  uint64_t size = 0;
  int64_t modified = 0;  // in the platform's own units

  bool operator==(const FileStamp& o) const { return size == o.size && modified == o.modified; }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

class Platform : public DateFormatter {
 public:
  ~Platform() override = default;

  // ---- The process ----

  // The command line's arguments, joined by blanks, without the program path.
  virtual std::string CommandLine() = 0;
  // Directory of the executable, without a trailing separator.
  virtual std::string ProgramDirectory() = 0;
  // "\" on Windows, "/" on POSIX.
  virtual char Separator() = 0;
  // File name of the status utility in the program directory.
  virtual std::string UtilityName() = 0;
  // Line end of the query batch file: CR LF for cmd.exe, LF for sh.
  virtual std::string BatchLineEnd() = 0;
  // The value of an environment variable; empty when it is unset.
  virtual std::string GetEnv(const std::string& name) = 0;
  // A text of the utility's report (a user or host name) as UTF-8. Windows:
  // read in the process's ANSI code page (GetACP), as the utility writes it.
  // POSIX: valid UTF-8 as it is, any other text read as Windows-1252. ASCII
  // is always itself; never fails (a text the code page cannot read comes
  // out as Windows-1252's reading).
  virtual std::string ReportTextToUtf8(std::string_view text) = 0;

  // Claims the single-instance lock of this executable's path for the life
  // of the process. False when another copy started from the same path holds
  // it, even when that copy's executable was since replaced, renamed or
  // deleted. True when the lock cannot be tried at all (never refuses to run
  // for want of a lock).
  virtual bool AcquireSingleInstance() = 0;
  // Asks the running copy that holds this executable path's single-instance
  // lock to close (does not force it), without waiting, and no other copy
  // (one started from another program directory runs on); a copy whose
  // executable was replaced or deleted since it started counts too.
  virtual void StopOtherCopies() = 0;

  // ---- The user interface ----

  // Shows a message to the user (a message box with an OK button on Windows,
  // standard error on POSIX) and waits until it is dismissed.
  virtual void ShowMessage(const std::string& text) = 0;
  // The system's default beep.
  virtual void Beep() = 0;
  // Writes one line about a failed or skipped step to standard error on
  // POSIX (the journal under systemd); does nothing on Windows, where the
  // program runs without a console and stays silent.
  virtual void LogProblem(const std::string& line) = 0;
  // Opens a document (a page) in the user's default program, without waiting.
  virtual void OpenDocument(const std::string& path) = 0;
  // Creates the hidden window whose life is the program's (frmDummy), unless
  // it exists.
  virtual void EnsureHiddenWindow() = 0;
  // Closes the hidden window: the message loop ends once the current
  // callback returns.
  virtual void CloseHiddenWindow() = 0;
  // Dispatches pending messages once (timer callbacks may run inside).
  virtual void ProcessMessages() = 0;
  // Dispatches messages and timer callbacks until the hidden window is
  // closed, by the program or by a close request from outside.
  virtual void RunMessageLoop() = 0;

  // ---- Timers ----

  // Arms a repeating timer; `callback` runs on the program's thread each
  // time `interval_ms` has passed (0 or less: as soon as possible) until the
  // timer is killed. Returns its identifier (never 0 on success).
  virtual uint32_t SetTimer(int32_t interval_ms, std::function<void()> callback) = 0;
  virtual void KillTimer(uint32_t id) = 0;

  // ---- The clock and the locale (DateFormatter gives the formats) ----

  virtual DateTime Now() = 0;
  // Milliseconds on a clock that only runs forward (not the calendar, which
  // a clock change or daylight saving may move), from an arbitrary start.
  virtual int64_t MonotonicMs() = 0;
  // Seconds since 1970-01-01 00:00:00 UTC, whatever the local time zone.
  virtual int64_t UnixTime() = 0;

  // ---- Files ----

  // The whole file, or empty when it cannot be opened or read.
  virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
  // The bytes of a file from `offset` to its end (empty text at or past the
  // end), or empty when it cannot be opened or read.
  virtual std::optional<std::string> ReadFileFrom(const std::string& path,
                                                  uint64_t offset) = 0;
  // At most `most` bytes of a file from `offset` on (fewer at its end, empty
  // text at or past it), or empty when it cannot be opened or read.
  virtual std::optional<std::string> ReadFilePart(const std::string& path, uint64_t offset,
                                                  size_t most) = 0;
  // Size and last write time of a file, or empty when there is no such file.
  virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
  // Size of a file, or empty when there is no such file.
  std::optional<uint64_t> FileSize(const std::string& path) {
    const std::optional<FileStamp> stamp = Stamp(path);
    if (!stamp) return std::nullopt;
    return stamp->size;
  }
  // Creates or replaces the file with `data`.
  virtual Status WriteFile(const std::string& path, const std::string& data) = 0;
  // Writes `data` to a temporary file beside `path` and renames it over
  // `path`, so that readers see either the old or the new file whole. When
  // the rename fails the old file stays and the temporary file is removed.
  virtual Status ReplaceFile(const std::string& path, const std::string& data) = 0;
  // Appends to the file, creating it when missing.
  virtual Status AppendFile(const std::string& path, const std::string& data) = 0;
  virtual Status CopyFile(const std::string& from, const std::string& to) = 0;
  // Removes the file. Ok when no such file remains, also when there was none.
  virtual Status RemoveFile(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  virtual Status CreateDirectory(const std::string& path) = 0;
  // True when the directory can be listed (used to probe a network share).
  virtual bool CanListDirectory(const std::string& path) = 0;
  // The names, without the directory, of the files directly in `directory`
  // (with or without a trailing separator) whose names begin with `prefix`,
  // sorted by bytes; subdirectories are left out. Empty when there are none
  // or the directory cannot be listed. Windows matches the prefix without
  // regard to letter case, as its file names are.
  virtual std::vector<std::string> ListFiles(const std::string& directory,
                                             const std::string& prefix) = 0;
  // Makes `path` the current directory (and its drive the current drive).
  virtual Status ChangeDirectory(const std::string& path) = 0;
  // True when the directory's permissions let its group or other users
  // write into it (POSIX). Always false on Windows, and when the directory
  // cannot be examined.
  virtual bool WritableByOthers(const std::string& path) = 0;
  // Where UNC paths are mounted on POSIX; ignored on Windows.
  virtual void SetUncRoot(const std::string& root) = 0;

  // ---- Processes ----

  // Starts the batch file with a hidden window (cmd.exe on Windows, sh on
  // POSIX) and returns at once with a token for IsRunning, or empty when it
  // could not be started.
  virtual std::optional<uint64_t> StartBatchFile(const std::string& path) = 0;
  // True while the process started with that token has not ended.
  virtual bool IsRunning(uint64_t token) = 0;
  // Ends the process started with that token and every process it started
  // in turn (a job object on Windows, its process group on POSIX: asked to
  // end, then forced after a short grace), and nothing else. Does nothing for
  // a token that ended or is unknown; afterwards IsRunning(token) is false.
  // A batch file still running when the program ends, however it ends (even
  // killed, on Windows), goes with it.
  virtual void EndProcessTree(uint64_t token) = 0;
  // One line naming the running process started with that token, by which a
  // later copy of the program finds what is left of its process tree once
  // this copy is gone (killed or crashed): its process id and start time.
  // Empty when the token ended or is unknown.
  virtual std::string ProcessMark(uint64_t token) = 0;
  // Ends what still runs of the process tree that a mark from ProcessMark
  // names, of this copy or an earlier one, as EndProcessTree would: only when
  // the process of that id is still the one the mark names (its start time
  // agrees) and runs the batch file `path`, so that a process which was given
  // a reused id is never touched. True when something was ended.
  virtual bool EndMarkedProcessTree(const std::string& mark, const std::string& path) = 0;

  // ---- Name resolution ----

  // Starts and releases the sockets library (nothing to do on POSIX).
  virtual bool SocketsStart() = 0;
  virtual void SocketsStop() = 0;
  // The IPv4 address a dotted text names, in network byte order, or
  // 0xFFFFFFFF (INADDR_NONE) when the text is no valid address.
  virtual uint32_t InetAddr(const std::string& text) = 0;
  // The official host name of an IPv4 address (network byte order), or
  // empty when the reverse lookup finds none.
  virtual std::optional<std::string> HostByAddr(uint32_t address) = 0;

  // ---- Who is there ----

  // True when someone can see a window of this process (a message box, a
  // browser). Windows: false when the process's window station is not
  // visible (a scheduled task run whether the user is logged on or not, a
  // service). POSIX: true, as messages go to standard error and never wait.
  // Both answer false when the environment variable QUORIN_UNATTENDED is
  // "1", which the tests use to play an unattended start.
  virtual bool Interactive() = 0;
};

// The environment variable that makes Interactive() answer false (for tests).
constexpr char kUnattendedVariable[] = "QUORIN_UNATTENDED";

// The real platform of this build (Win32 or POSIX), for the running program.
std::unique_ptr<Platform> CreatePlatform();

}  // namespace quorin

#endif  // QUORIN_PLATFORM_PLATFORM_H_
