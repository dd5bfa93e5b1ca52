#include "app/report_step.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/denial_output.h"
#include "app/support_files.h"
#include "app/vault_table.h"
#include "html/page_frame.h"
#include "metrics/expiry_figures.h"
#include "html/page_tables.h"
#include "report/checkout_line.h"
#include "report/feature_expiry.h"
#include "report/feature_lines.h"
#include "report/feature_table.h"
#include "report/listed_servers.h"
#include "report/server_lines.h"
#include "report/server_state.h"
#include "text/calendar.h"
#include "text/text.h"
#include "text/text_set.h"

namespace quorin {
namespace {

// The page texts in page order: SERVERS, PRODUCTS, USERS, VAULT.
using PageTexts = std::array<std::string, 4>;

// The platform's short dates, each distinct date formatted once a step:
// thousands of checkouts share a few dozen start dates, and the platform
// formats through the locale each time. The thread that routes the report's
// lines and the one that reads its checkout lines share it, and it lets
// one call the platform at a time.
class ShortDateCache : public DateFormatter {
 public:
  explicit ShortDateCache(const DateFormatter& formats) : formats_(formats) {}

  std::string ShortDate(const DateTime& when) const override {
    const int64_t day = DaysFromCivil(when.year, when.month, when.day);
    const std::lock_guard<std::mutex> hold(lock_);
    auto found = dates_.find(day);
    if (found == dates_.end()) found = dates_.emplace(day, formats_.ShortDate(when)).first;
    return found->second;
  }

  std::string LongTime(const DateTime& when) const override {
    const std::lock_guard<std::mutex> hold(lock_);
    return formats_.LongTime(when);
  }

 private:
  const DateFormatter& formats_;
  mutable std::mutex lock_;
  mutable std::unordered_map<int64_t, std::string> dates_;
};

// Does `beside` and `here`, and returns once both are done: with
// `two_threads`, `beside` on a second thread while this one does `here`;
// otherwise, or when no thread can be started, both here, `here` first.
// The second thread is waited for whatever ends `here`.
template <typename Beside, typename Here>
void RunSideBySide(bool two_threads, const Beside& beside, const Here& here) {
  std::future<void> started;
  if (two_threads) {
    try {
      started = std::async(std::launch::async, beside);
    } catch (const std::system_error&) {
    }
  }
  here();
  if (started.valid()) {
    started.get();
  } else {
    beside();
  }
}

// The checkout lines noted so far, handed from the thread that routes the
// report's lines to the thread that reads them: a count of lines whose
// notes, records and features are whole, raised a batch at a time, and a
// mark once the last line is handed over.
class CheckoutHandoff {
 public:
  void HandOver(size_t lines) { handed_.store(lines, std::memory_order_release); }
  void Close() { closed_.store(true, std::memory_order_release); }
  size_t Handed() const { return handed_.load(std::memory_order_acquire); }
  bool Closed() const { return closed_.load(std::memory_order_acquire); }

 private:
  // Apart from what the routing thread writes, so that its writes do not
  // keep taking the count's cache line from the reading thread.
  alignas(64) std::atomic<size_t> handed_{0};
  std::atomic<bool> closed_{false};
};

// The lines noted between two handovers: few enough that the reading
// thread is not kept waiting, enough that a handover is rare.
constexpr size_t kLinesHandedTogether = 128;

// What the read loop needs besides the tables.
struct ReadContext {
  Platform& platform;
  const DateFormatter& formats;
  const FeatureTable& features;
  DateTime now;
  UsageTables& tables;
  PageTexts& pages;
  std::string& log_text;        // the usage log's snapshot, made with the USERS page
  std::vector<CheckoutLine>& checkout_lines;  // read as they are handed over
  CheckoutHandoff& handoff;
  bool history_button = false;  // the heads link the HISTORY page
  bool denials_button = false;  // and the DENIALS page
  std::string banner;           // the banner line read last
  // True once a line went to a parser: a report with none (an empty file,
  // the shell's "not found", an error of the utility's start) is no report.
  bool readable = false;
};

// The banner line starts every page with its head.
void AddPageHeads(std::string_view banner, ReadContext& context) {
  context.banner = banner;
  for (int16_t page = kServersPage; page <= kVaultPage; ++page) {
    std::optional<std::string> head =
        PageHead(banner, page, context.formats, context.history_button, context.denials_button);
    if (!head) continue;
    context.pages[page - 1] += *head;
    context.pages[page - 1] += kCrLf;
  }
}

// A status line names a server only when a positive port follows its colon.
bool NamesAServer(std::string_view line) {
  size_t colon = Find(line, ":");
  return colon > 0 && NumericValue(line.substr(colon)) > 0;
}

// A checkout line gets its record now and is read when it is handed over;
// a line the parser cannot read then keeps the fields read so far and the
// run goes on. Only a full table ends the run.
Status ReadCheckoutLine(std::string_view line, ReadContext& context) {
  std::vector<CheckoutLine>& lines = context.checkout_lines;
  Status status = AppendCheckoutLine(line, context.tables, lines);
  if (lines.size() % kLinesHandedTogether == 0) context.handoff.HandOver(lines.size());
  return status;
}

// The banner and the server lines; all of them hold "License".
Status RouteLicenseLine(std::string_view line, ReadContext& context) {
  UsageTables& tables = context.tables;
  if (Contains(line, "Flexible License")) {
    AddPageHeads(line, context);
    context.readable = true;
  }
  if (Contains(line, "License server status:") && NamesAServer(line)) {
    context.readable = true;
    Status status = ParseServerStatusLine(line, tables);
    if (!status.ok()) return status;
  }
  // A licence-file line it cannot read leaves its server as it was.
  if (Contains(line, "License file(s) on")) {
    context.readable = true;
    ParseLicenseFileLine(line, tables);
  }
  return Status::Ok();
}

// The texts that send a line to its parsers, looked for together: most
// lines hold none of them, and one pass over a line tells.
enum RoutingText : uint32_t {
  kLicenseText = 1,
  kUsersOfText = 2,
  kErrorText = 4,
  kReservationText = 8,
  kStartText = 16,
  kExpiryText = 32,
};

constexpr TextSet<6> kRoutingTexts(
    {"License", "Users of", "Error:", "RESERVATION", ", start ", "expiry:"});

// Hands one report line to every parser whose text it holds, in a fixed
// order; a line may go to several. A line that is no checkout line may be
// a state line, which its shape tells.
Status RouteLine(std::string_view line, ReadContext& context) {
  UsageTables& tables = context.tables;
  if (line.empty()) return Status::Ok();  // a third of a report's lines
  const uint32_t held = kRoutingTexts.Held(line);
  if (held & kLicenseText) {
    Status status = RouteLicenseLine(line, context);
    if (!status.ok()) return status;
  }
  if ((held & kUsersOfText) && !(held & kErrorText)) {
    context.readable = true;
    Status status = ParseFeatureUsageLine(line, context.features, tables);
    if (!status.ok()) return status;
  }
  if (held & kReservationText) {
    context.readable = true;
    ParseReservationLine(line, tables);
  }
  if (held & kStartText) {
    context.readable = true;
    return ReadCheckoutLine(line, context);
  }
  if (held & kExpiryText) ParseExpiryLine(line, tables);
  // The checkout lines, nearly all of a report, never hold a state line.
  if (ParseStateLine(line, tables)) context.readable = true;
  return Status::Ok();
}

// The shortest line a record can come from: a checkout line with one-letter
// names and figures is about this long.
constexpr size_t kShortestRecordLine = 32;

// The report bytes from which its checkout lines are read on a second
// thread while the report is routed on this one: a report of a few
// thousand checkouts. With fewer, the thread's start costs about what it
// saves.
constexpr size_t kReportBytesForASecondThread = 512u << 10;

// How many times `c` occurs in `text`; memchr finds it many bytes at a time.
size_t Occurrences(std::string_view text, char c) {
  size_t count = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while ((at = static_cast<const char*>(std::memchr(at, c, static_cast<size_t>(end - at))))) {
    ++count;
    ++at;
  }
  return count;
}

// The most lines `text` can hold, whatever its line ends: each record of a
// table comes from a line of its own, so no table can get more records.
size_t MostLines(std::string_view text) {
  return Occurrences(text, '\n') + Occurrences(text, '\r') + 1;
}

// Sizes the buffers of a step for the report `text` before it is read, so
// that the first report of a run, or one larger than any before, does not
// grow each of them step by step, copying megabytes each time: the tables
// for as many records as the report could hold, the PRODUCTS page for as
// many bytes as the report (its rows take a little more than their lines),
// the USERS page and the snapshot for twice as many (a checkout's row and
// its snapshot line carry the feature's description besides its line; room
// never written is only address space). Later reports of the same size find
// the room made already. With `reading_alongside`, the checkout lines are
// read on a second thread while the tables grow, so the tables they read
// and fill must not move: they get room for as many records as the report
// has lines, or as the tables take.
void MakeRoomFor(std::string_view text, bool reading_alongside, ReadContext& context) {
  const size_t bytes = text.size();
  const size_t most = static_cast<size_t>(context.tables.MaxRecords);
  const size_t records =
      std::min(reading_alongside ? MostLines(text) : bytes / kShortestRecordLine, most) + 1;
  context.tables.Features.reserve(records);
  context.tables.Checkouts.reserve(records);
  context.checkout_lines.reserve(records);
  context.pages[kProductsPage - 1].reserve(bytes);
  context.pages[kUsersPage - 1].reserve(2 * bytes);
  context.log_text.reserve(2 * bytes);
}

// Once a table is full, the rest of the report is not read; its checkout
// lines are only counted, for the USERS page to say how many it leaves out.
void CountLeftOut(std::string_view line, UsageTables& tables) {
  if (Contains(line, ", start ")) ++tables.CheckoutsLeftOut;
}

// Routes every line of the report, then hands over the last checkout lines
// and closes the handoff, whatever ends the routing.
Status RouteLines(std::string_view text, ReadContext& context) {
  struct CloseWhenDone {
    ReadContext& context;
    ~CloseWhenDone() {
      context.handoff.HandOver(context.checkout_lines.size());
      context.handoff.Close();
    }
  } close_when_done{context};
  UsageTables& tables = context.tables;
  Status status;
  ForEachLine(text, [&](std::string_view line) {
    if (!status.ok()) return;
    if (tables.Full) return CountLeftOut(line, tables);
    status = RouteLine(line, context);
    if (status.ok() || !tables.Full) return;
    status = Status::Ok();  // the line that found its table full is the first left out
    CountLeftOut(line, tables);
  });
  return status;
}

// Reads the checkout lines as they are handed over until the handoff is
// closed, their texts and starts kept apart from those of the routing. On
// a second thread, the lines noted meanwhile go into room made for them,
// so the lines handed over stay where they are.
void ReadHandedLines(ReadContext& context) {
  UsageTables& tables = context.tables;
  const CheckoutHandoff& handoff = context.handoff;
  const CheckoutLine* const lines = context.checkout_lines.data();
  size_t read = 0;
  for (;;) {
    // The mark is looked at first: once it is set, the count is final.
    const bool closed = handoff.Closed();
    const size_t handed = handoff.Handed();
    if (handed > read) {
      ReadCheckoutLines(lines + read, lines + handed, context.now, context.formats,
                        tables.SecondTexts, tables.SecondStarts, tables);
      read = handed;
    } else if (closed) {
      return;
    } else {
      std::this_thread::yield();
    }
  }
}

// Reads the report. A large report's checkout lines are read on a second
// thread as the routing on this one hands them over; a smaller one's here,
// once all are routed.
Status ReadReport(const Config& config, ReadContext& context) {
  std::optional<std::string> report = context.platform.ReadFile(config.ReportFile);
  if (!report) return Status::Error("cannot read the status report " + config.ReportFile);
  const bool reading_alongside = report->size() >= kReportBytesForASecondThread;
  MakeRoomFor(*report, reading_alongside, context);
  // The tables keep the report, and their fields point into its lines.
  const std::string_view text = context.tables.Texts.Hold(std::move(*report));
  context.checkout_lines.clear();
  Status status;
  RunSideBySide(
      reading_alongside, [&] { ReadHandedLines(context); },
      [&] { status = RouteLines(text, context); });
  return status;
}

// The distinct keys of records 1..n, and the index of each place's key.
struct KeyIndex {
  std::vector<std::string_view> keys;  // in order of first appearance
  std::vector<size_t> key_of;          // key_of[place - 1]: index into keys
};

// The keys seen so far, found by their hash: a table of slots, a power of
// two in number and at least twice as many as the keys can be, each empty
// (0) or holding a key's index in `keys` plus one. A key's slot is the
// first empty one from its hash on. One table a sort, instead of a node for
// each key that a map would allocate and free again.
class SeenKeys {
 public:
  explicit SeenKeys(size_t most) {
    size_t size = 16;
    while (size < 2 * most) size *= 2;
    slots_.assign(size, 0);
    mask_ = size - 1;
  }

  // The hash of `key`, its slot asked for from memory meanwhile: the slots
  // of a large report lie over megabytes, and a lookup that waits for its
  // slot costs more than the hashing.
  size_t HashAhead(std::string_view key) const {
    const size_t hash = TextHash()(key);
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[hash & mask_]);
#endif
    return hash;
  }

  // The index of `key`, of hash `hash`, in `keys`, which gets it at its end
  // when it is new.
  size_t IndexOf(std::string_view key, size_t hash, std::vector<std::string_view>& keys) {
    for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      if (slots_[slot] == 0) {
        keys.push_back(key);
        slots_[slot] = keys.size();
        return keys.size() - 1;
      }
      if (keys[slots_[slot] - 1] == key) return slots_[slot] - 1;
    }
  }

 private:
  std::vector<size_t> slots_;
  size_t mask_ = 0;
};

template <typename Record>
KeyIndex IndexKeys(const std::vector<Record>& table, Field Record::*key) {
  KeyIndex index;
  SeenKeys seen(table.size());
  index.key_of.reserve(table.size());
  // Each key is hashed kPrefetchAhead places before it is looked up, and
  // its text asked for as many places before that.
  std::array<size_t, kPrefetchAhead> hashes{};
  const auto hash_ahead = [&](size_t place) {
    if (place + kPrefetchAhead < table.size()) PrefetchTexts(table[place + kPrefetchAhead], key);
    if (place < table.size()) hashes[place % kPrefetchAhead] = seen.HashAhead(table[place].*key);
  };
  for (size_t place = 1; place <= kPrefetchAhead; ++place) hash_ahead(place);
  for (size_t place = 1; place < table.size(); ++place) {
    const size_t hash = hashes[place % kPrefetchAhead];
    hash_ahead(place + kPrefetchAhead);
    index.key_of.push_back(seen.IndexOf(table[place].*key, hash, index.keys));
  }
  return index;
}

// The first eight bytes of `key` as one number, the first byte highest and
// missing bytes zero: two keys whose numbers differ compare as the numbers
// do, byte by byte without sign as text compares; equal numbers leave the
// rest of the keys to decide.
uint64_t LeadingBytes(std::string_view key) {
  uint64_t bytes = 0;
  for (size_t i = 0; i < 8; ++i) {
    bytes <<= 8;
    if (i < key.size()) bytes |= static_cast<unsigned char>(key[i]);
  }
  return bytes;
}

// For each distinct key, the position of its first place in the sorted
// order: the keys by bytes, each followed by as many places as hold it.
// The keys are sorted by their leading bytes first, which spares nearly
// every comparison a look at texts all over the report.
std::vector<size_t> FirstPositions(const KeyIndex& index) {
  std::vector<size_t> count(index.keys.size());
  for (size_t k : index.key_of) ++count[k];
  struct Leading {
    uint64_t bytes;
    size_t key;
  };
  std::vector<Leading> by_bytes(index.keys.size());
  for (size_t k = 0; k < index.keys.size(); ++k) by_bytes[k] = {LeadingBytes(index.keys[k]), k};
  std::sort(by_bytes.begin(), by_bytes.end(), [&](const Leading& a, const Leading& b) {
    if (a.bytes != b.bytes) return a.bytes < b.bytes;
    return index.keys[a.key] < index.keys[b.key];
  });
  std::vector<size_t> first(index.keys.size());
  size_t position = 0;
  for (const Leading& leading : by_bytes) {
    first[leading.key] = position;
    position += count[leading.key];
  }
  return first;
}

// The places 1..n of `table` in the order of `key`, by bytes, equal keys in
// report order as a stable sort keeps them. Reports repeat their keys (a few
// hundred product names over thousands of features, users with several
// checkouts), so only the distinct keys are sorted and the places are dealt
// out to them in report order. Sorting places instead of records lets
// PermuteFromOne move each record only once.
template <typename Record>
std::vector<size_t> SortedPlaces(const std::vector<Record>& table, Field Record::*key) {
  const KeyIndex index = IndexKeys(table, key);
  std::vector<size_t> next = FirstPositions(index);
  std::vector<size_t> order(index.key_of.size());
  for (size_t place = 1; place <= order.size(); ++place) {
    order[next[index.key_of[place - 1]]++] = place;
  }
  return order;
}

// Asks for the whole of a record from memory.
template <typename Record>
void PrefetchRecord(const Record& record) {
#if defined(__GNUC__)
  const char* const bytes = reinterpret_cast<const char*>(&record);
  for (size_t line = 0; line < sizeof(Record); line += 64) __builtin_prefetch(bytes + line);
#else
  static_cast<void>(record);
#endif
}

// Puts record order[i - 1] at place i, following each cycle of the
// permutation once: every record is moved once (and one more per cycle),
// and no second table is needed. Place 0 is not part of it. The records of
// a cycle lie all over the table, so the one kPrefetchAhead moves along
// the cycle is asked for from memory while the moves before it are made.
template <typename Record>
void PermuteFromOne(std::vector<Record>& table, std::vector<size_t>& order) {
  for (size_t first = 1; first < table.size(); ++first) {
    if (order[first - 1] == first) continue;
    // `ahead` walks the cycle in front of the moves, over places not moved
    // yet, whose entries of `order` still say where their records come
    // from; 0 once it has come round to `first`.
    size_t ahead = first;
    const auto step_ahead = [&] {
      if (ahead == 0) return;
      ahead = order[ahead - 1];
      if (ahead == first) {
        ahead = 0;
      } else {
        PrefetchRecord(table[ahead]);
      }
    };
    for (size_t i = 0; i < kPrefetchAhead; ++i) step_ahead();
    Record held = std::move(table[first]);
    size_t place = first;
    while (order[place - 1] != first) {
      const size_t from = order[place - 1];
      table[place] = std::move(table[from]);
      order[place - 1] = place;  // done
      place = from;
      step_ahead();
    }
    table[place] = std::move(held);
    order[place - 1] = place;
  }
}

// Sorts records 1..n by `key`; record 0, the empty placeholder, stays first.
template <typename Record>
void SortFromOne(std::vector<Record>& table, Field Record::*key) {
  if (table.size() < 2) return;
  std::vector<size_t> order = SortedPlaces(table, key);
  PermuteFromOne(table, order);
}

// The features from which SERVERS and PRODUCTS are built on a second
// thread: with fewer, their share of the work is too small for the thread
// to save more than its start costs.
constexpr size_t kFeaturesForASecondThread = 1000;

// Steps 1 to 5 of the run: everything before the report is read. A support
// file that cannot be copied costs the pages a picture or their style, not
// their data: it is reported and the step goes on.
Status Prepare(Platform& platform, const Config& config, ReportState& state) {
  ResetUsageTables(state.tables);
  Status status = EnsureDirectory(platform, config.HtmlPath);
  if (!status.ok()) return status;
  status = CopySupportFiles(platform, config, state.support_files);
  if (!status.ok()) platform.LogProblem("support file not copied: " + status.message());
  return Status::Ok();
}

// The Vault table takes over the checkouts table, so the metrics take the
// report's figures just before it.
void AddVaultTable(Platform& platform, Config& config, ReportState& state, std::string& page) {
  const bool metrics = !config.MetricsFile.empty();
  const bool vault_server_set = !config.VaultServer.empty();
  if (metrics) {
    const ToUtf8 to_utf8 = [&platform](std::string_view text) {
      return platform.ReportTextToUtf8(text);
    };
    AppendReportFigures(state.tables, to_utf8, state.metrics.figures);
    if (config.Expiry > 0) AppendExpiryFigures(state.tables, to_utf8, state.metrics.figures);
  }
  page += VaultTable(platform, config, state.vault, state.tables);
  if (metrics && vault_server_set) {
    AppendVaultFigures(VaultLicencesHeld(state.tables), state.metrics.figures);
  }
}

// The SERVERS and PRODUCTS tables: they read the servers and features
// tables only, and write only their own two pages.
void BuildServersAndProducts(const Config& config, UsageTables& tables, PageTexts& pages,
                             const ExpiresColumn& expires) {
  AppendServersTable(tables, pages[0], config.ServerState > 0);
  SortFromOne(tables.Features, &FeatureRecord::Description);
  AppendProductsTable(tables, pages[1], config.Expiry > 0 ? &expires : nullptr);
}

// The tables and the usage log, after the report was read. The pages
// already hold their heads. With many features SERVERS and PRODUCTS are
// built on a second thread while this one builds USERS and the log, which
// touch the checkouts table, the USERS page and the platform only; the
// Vault table waits for both.
void BuildTables(Platform& platform, Config& config, ReportState& state, PageTexts& pages,
                 const DateTime& read_at, const DateFormatter& formats) {
  UsageTables& tables = state.tables;
  const ExpiresColumn expires{formats, DaysFromCivil(read_at.year, read_at.month, read_at.day),
                              config.Expiry};
  RunSideBySide(
      tables.Features.size() > kFeaturesForASecondThread,
      [&] { BuildServersAndProducts(config, tables, pages, expires); },
      [&] {
        SortFromOne(tables.Checkouts, &CheckoutRecord::UserName);
        pages[2] += UsersTableHead();
        AppendUsersTableRows(tables, pages[2], state.log.LogText);
        // A log that cannot be written keeps its snapshot for the next
        // cycle; the pages are written all the same.
        Status status = WriteUsageLog(platform, config, state.log, read_at);
        if (!status.ok()) {
          platform.LogProblem("usage log not written, kept for the next cycle: " +
                              status.message());
        }
        pages[2] += TableClose();
        if (tables.Full) pages[2] += LeftOutLine(tables.CheckoutsLeftOut, tables.MaxRecords);
      });
  AddVaultTable(platform, config, state, pages[3]);
}

// Each page is replaced whole, so a browser never loads half a page.
Status WritePages(Platform& platform, const Config& config, PageTexts& pages) {
  const std::array<const std::string*, 4> paths = {&config.ServersPage, &config.ProductsPage,
                                                   &config.UsersPage, &config.VaultPage};
  for (std::string& page : pages) {
    page += PageFoot();
    page += kCrLf;
    page += kCrLf;
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    Status status = platform.ReplaceFile(*paths[i], pages[i]);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

// The separator of the server list as the utility reads it on this system.
char ServerListSeparator(Platform& platform) { return platform.Separator() == '\\' ? ';' : ':'; }

// Why a report with no line to read was skipped, with the likeliest cause.
std::string NothingReadable(Platform& platform, const Config& config) {
  return "nothing readable in " + config.ReportFile + "; is " + platform.UtilityName() + " in " +
         platform.ProgramDirectory() + "?";
}

// Finds the listed servers that the report does not show and says so once.
void NoteUnreportedServers(Platform& platform, const Config& config, UsageTables& tables) {
  FindUnreportedServers(config.ServerList, ServerListSeparator(platform), tables);
  if (tables.Unreported.empty()) return;
  std::string names;
  for (const ServerRecord& server : tables.Unreported) {
    if (!names.empty()) names += ", ";
    names += std::string(server.Port) + "@" + std::string(server.HostName);
  }
  platform.LogProblem("server not in the report, shown as down: " + names + " (" +
                      std::string(tables.Unreported[0].StatusError) + ")");
}

// Says on standard error that the report was read only up to the tables'
// limit, as the USERS page does.
void NoteReportCutShort(Platform& platform, const UsageTables& tables) {
  if (!tables.Full) return;
  platform.LogProblem("report read in part: " + std::to_string(tables.CheckoutsLeftOut) +
                      " checkouts left out, as the report holds more than " +
                      std::to_string(tables.MaxRecords) + " records of one kind");
}

// Everything but the metrics file. `skipped` is set when the report held
// nothing to read.
Status RunReportStep(Platform& platform, Config& config, ReportState& state, bool& skipped) {
  Status status = Prepare(platform, config, state);
  if (!status.ok()) return status;
  if (config.Sound > 0) platform.Beep();
  PageTexts& pages = state.pages;
  for (std::string& page : pages) page.clear();
  const ShortDateCache formats(platform);
  CheckoutHandoff handoff;
  // The report is of the moment it is read: one read after midnight (a
  // long Delay, a slow utility) goes into the new day's log and history.
  const DateTime read_at = platform.Now();
  if (!config.LogFile.empty()) config.LogFile = DailyLogFile(config.HtmlPath, read_at);
  ReadContext context{platform,          formats,      BuiltInFeatureTable(),
                      read_at,           state.tables, pages,
                      state.log.LogText, state.checkout_lines, handoff,
                      config.History > 0, false, std::string(), false};
  context.denials_button = !config.DebugLog.empty();
  status = ReadReport(config, context);
  if (!status.ok()) return status;
  if (!context.readable) {
    skipped = true;
    return Status::Error(NothingReadable(platform, config));
  }
  NoteUnreportedServers(platform, config, state.tables);
  NoteReportCutShort(platform, state.tables);
  BuildTables(platform, config, state, pages, read_at, formats);
  status = WritePages(platform, config, pages);
  if (!status.ok()) return status;
  if (!config.DebugLog.empty()) {
    UpdateDenials(platform, config, context.banner, read_at, state.denials,
                  config.MetricsFile.empty() ? nullptr : &state.metrics.figures);
  }
  if (config.History <= 0) return status;
  // A history file that cannot be read or written (a spreadsheet on the
  // export) costs that file only: the step and its metrics are the report's.
  Status history =
      UpdateHistory(platform, config, state.tables, context.banner, read_at, state.history);
  if (!history.ok()) {
    platform.LogProblem("history not written, kept for the next cycle: " + history.message());
  }
  return Status::Ok();
}

}  // namespace

Status ProcessReport(Platform& platform, Config& config, ReportState& state) {
  state.metrics.figures.clear();
  bool skipped = false;
  Status status = RunReportStep(platform, config, state, skipped);
  if (!status.ok()) {
    status = Status::Error((skipped ? "report skipped: " : "report failed: ") + status.message());
  }
  if (config.MetricsFile.empty()) return status;
  Status written = WriteMetricsFile(platform, config.MetricsFile, status.ok(), state.metrics);
  if (!status.ok() || written.ok()) return status;
  return Status::Error("report failed: " + written.message());
}

Status WriteSkippedStepMetrics(Platform& platform, const std::string& path, ReportState& state) {
  if (path.empty()) return Status::Ok();
  state.metrics.figures.clear();
  return WriteMetricsFile(platform, path, /*completed=*/false, state.metrics);
}

}  // namespace quorin
