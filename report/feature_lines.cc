#include "report/feature_lines.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "text/text.h"

namespace quorin {
namespace {

constexpr char kBadFeature[] = "Bad Feature";
constexpr char kBadReservation[] = "X";

// Token positions of "Users of CODE:  (Total of 16 licenses issued;  Total
// of 1 license in use)"; the double blanks give the empty tokens 3 and 9.
constexpr size_t kCodeToken = 2;
constexpr size_t kIssuedToken = 6;
constexpr size_t kInUseToken = 12;

// What follows the code of a feature without a count of licences.
constexpr std::string_view kUncountedUsage = "(Uncounted, node-locked)";
constexpr char kUncountedIssued[] = "uncounted";

// True when the text after the code token is "(Uncounted, node-locked)",
// blanks and tabs around it aside. `code` is a view into `line`.
bool IsUncounted(std::string_view line, std::string_view code) {
  std::string_view rest = line.substr(static_cast<size_t>(code.data() - line.data()) + code.size());
  const size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  rest = rest.substr(first, rest.find_last_not_of(" \t") + 1 - first);
  return rest == kUncountedUsage;
}

// Issued and in use from their tokens, or "uncounted" and nothing for a
// node-locked feature. False when the line stops before a count.
bool ReadCounts(std::string_view line, const std::vector<std::string_view>& tokens,
                FeatureRecord& feature) {
  if (IsUncounted(line, tokens[kCodeToken])) {
    feature.Issued = kUncountedIssued;
    return true;
  }
  if (tokens.size() <= kIssuedToken) return false;
  feature.Issued = tokens[kIssuedToken];
  if (tokens.size() <= kInUseToken) return false;
  feature.InUse = tokens[kInUseToken];
  return true;
}

// Reads the line by its tokens, for a line of any shape. Fills the record
// field by field in a fixed order, so that a line cut short keeps what was
// read before the missing token. False then.
bool ReadByTokens(std::string_view line, TextStore& store, FeatureRecord& feature) {
  // Kept from line to line, so that a line costs no allocation for its tokens.
  static thread_local std::vector<std::string_view> tokens;
  TokenViews(line, tokens);
  if (tokens.size() <= kCodeToken) return false;
  feature.FeatureName = RemovingAll(tokens[kCodeToken], ":", store);
  feature.ProductNumber = tokens[kCodeToken].substr(0, 5);
  return ReadCounts(line, tokens, feature);
}

// What a character of a feature line is to LineCursor::ShortWord: a blank
// ends a word; a markup character, one that a page must escape as
// HasMarkup knows them, is part of its word but keeps the line from being
// plain.
enum class CharKind : unsigned char { kWord, kBlank, kMarkup };

constexpr std::array<CharKind, 256> kCharKinds = [] {
  std::array<CharKind, 256> kinds{};  // kWord
  kinds[' '] = CharKind::kBlank;
  kinds['"'] = kinds['&'] = kinds['<'] = kinds['>'] = CharKind::kMarkup;
  return kinds;
}();

// Reads a feature line's text from the front, piece by piece, noting
// whether a word it read held a markup character. The pieces it skips are
// literals without any, so that a line read to its end by words and
// literals is plain when its words are.
//
// A word is the text up to the next blank, which stays to be read (tabs are
// part of the word, as they are of a token); without a blank after it there
// is no word.
class LineCursor {
 public:
  explicit LineCursor(std::string_view line) : rest_(line) {}

  // Passes over `piece`, a literal without markup, when the text goes on
  // with it. False otherwise. The literal's length is known where this is
  // called, which lets the compiler compare in a few loads rather than
  // call memcmp.
  template <size_t kSizeWithZero>
  bool Skip(const char (&piece)[kSizeWithZero]) {
    constexpr size_t kSize = kSizeWithZero - 1;
    if (rest_.size() < kSize || std::memcmp(rest_.data(), piece, kSize) != 0) return false;
    rest_.remove_prefix(kSize);
    return true;
  }

  // A word of any length, such as a feature code: searched for its end,
  // then for markup.
  std::optional<std::string_view> Word() {
    const size_t blank = rest_.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    return TakeWord(blank, HasMarkup(rest_.substr(0, blank)));
  }

  // A word of a character or two, such as a count: one look at each
  // character finds its end and any markup, for less than the two calls
  // that Word makes.
  std::optional<std::string_view> ShortWord() {
    bool markup = false;
    for (size_t i = 0; i < rest_.size(); ++i) {
      switch (kCharKinds[static_cast<unsigned char>(rest_[i])]) {
        case CharKind::kWord:
          break;
        case CharKind::kMarkup:
          markup = true;
          break;
        case CharKind::kBlank:
          return TakeWord(i, markup);
      }
    }
    return std::nullopt;
  }

  bool AtEnd() const { return rest_.empty(); }

  // True when no word read so far held a markup character.
  bool WordsPlain() const { return !words_hold_markup_; }

 private:
  std::string_view TakeWord(size_t size, bool markup) {
    const std::string_view word = rest_.substr(0, size);
    rest_.remove_prefix(size);
    words_hold_markup_ = words_hold_markup_ || markup;
    return word;
  }

  std::string_view rest_;
  bool words_hold_markup_ = false;
};

// Passes over " license" or " licenses", whichever count it follows.
bool SkipLicenses(LineCursor& cursor) {
  if (!cursor.Skip(" license")) return false;
  cursor.Skip("s");
  return true;
}

// The three tokens of a feature line that its record is read from.
struct UsageTokens {
  std::string_view code;  // with its colon
  std::string_view issued;
  std::string_view in_use;
  bool plain = false;  // the whole line holds no markup character
};

// The usual feature line, "Users of CODE:  (Total of 16 licenses issued;
// Total of 1 license in use)" (two blanks before "Total"), read without
// cutting it into tokens: three words between literals, to the end of the
// line. Each word is the token of the same place, as ReadByTokens would find
// it: the line starts and ends in no blank or tab, which trimming would
// take, and its words are cut at single blanks. No "(Uncounted" follows the
// code. Empty for a line of any other shape, which the tokens then read.
std::optional<UsageTokens> ReadUsualShape(std::string_view line) {
  LineCursor cursor(line);
  if (!cursor.Skip("Users of ")) return std::nullopt;
  const std::optional<std::string_view> code = cursor.Word();
  if (!code || !cursor.Skip("  (Total of ")) return std::nullopt;
  const std::optional<std::string_view> issued = cursor.ShortWord();
  if (!issued || !SkipLicenses(cursor) || !cursor.Skip(" issued;  Total of ")) {
    return std::nullopt;
  }
  const std::optional<std::string_view> in_use = cursor.ShortWord();
  if (!in_use || !SkipLicenses(cursor) || !cursor.Skip(" in use)") || !cursor.AtEnd()) {
    return std::nullopt;
  }
  return UsageTokens{*code, *issued, *in_use, cursor.WordsPlain()};
}

// How a feature line is read: both ways give the same record.
enum class Reading {
  kUsualShapeFirst,  // the usual shape directly, any other by its tokens
  kTokensOnly,       // by its tokens, whatever its shape
};

// What reading a line's texts into its record found.
struct TextsRead {
  bool complete = false;  // false when the line is cut short
  bool plain = false;     // the line holds no markup character
};

TextsRead ReadUsageTexts(std::string_view line, Reading reading, TextStore& store,
                         FeatureRecord& feature) {
  const std::optional<UsageTokens> usual =
      reading == Reading::kUsualShapeFirst ? ReadUsualShape(line) : std::nullopt;
  if (!usual) {
    if (!ReadByTokens(line, store, feature)) return TextsRead{};
    return TextsRead{true, !HasMarkup(line)};
  }
  feature.FeatureName = RemovingAll(usual->code, ":", store);
  feature.ProductNumber = usual->code.substr(0, 5);
  feature.Issued = usual->issued;
  feature.InUse = usual->in_use;
  return TextsRead{true, usual->plain};
}

// True when `name`, the current server's name, holds no markup. `previous`
// is the record before the current one: when it was found plain, its server
// name was too, and when it holds the very same view of the name (pointer
// and length), the bytes are the same, since a record's texts stay where
// they are until the tables are reset, which empties the records as well.
// A server's run of features thus looks at its name once.
bool ServerNamePlain(std::string_view name, const FeatureRecord& previous) {
  const std::string_view before = previous.ServerName;
  const bool same_view = before.data() == name.data() && before.size() == name.size();
  return (previous.Plain && same_view) || !HasMarkup(name);
}

// Fills the record from the line, its description and its server. False
// when the line cannot be read completely; the record keeps the texts read
// before the missing token. The texts are views into `line`, which the
// tables' store holds.
bool ReadFeatureUsage(std::string_view line, Reading reading, const FeatureTable& features,
                      UsageTables& tables, FeatureRecord& feature) {
  const TextsRead read = ReadUsageTexts(line, reading, tables.Texts, feature);
  if (!read.complete) return false;
  const FeatureDescription description = tables.Descriptions.DescriptionOf(
      features, static_cast<size_t>(tables.FeatureCount), feature.FeatureName, tables.Texts);
  feature.Description = description.text;
  feature.ServerName = tables.CurrentServer().HostName;
  const FeatureRecord& previous = tables.Features[tables.FeatureCount - 1];
  feature.Plain = read.plain && description.plain && ServerNamePlain(feature.ServerName, previous);
  return true;
}

Status ParseFeatureUsage(std::string_view line, Reading reading, const FeatureTable& features,
                         UsageTables& tables) {
  Status appended = AppendRecord(tables, tables.Features, tables.FeatureCount);
  if (!appended.ok()) return appended;
  FeatureRecord& feature = tables.CurrentFeature();
  const std::string_view kept = tables.Texts.Keep(line);
  if (!ReadFeatureUsage(kept, reading, features, tables, feature)) {
    feature.FeatureName = kBadFeature;
  }
  return Status::Ok();
}

}  // namespace

Status ParseFeatureUsageLine(std::string_view line, const FeatureTable& features,
                             UsageTables& tables) {
  return ParseFeatureUsage(line, Reading::kUsualShapeFirst, features, tables);
}

Status ParseFeatureUsageLineByTokens(std::string_view line, const FeatureTable& features,
                                     UsageTables& tables) {
  return ParseFeatureUsage(line, Reading::kTokensOnly, features, tables);
}

void ParseReservationLine(std::string_view line, UsageTables& tables) {
  FeatureRecord& feature = tables.CurrentFeature();
  // Everything before the character that precedes the first "(", leading
  // blanks included. No "(" or one at the very start makes the cut negative.
  const int64_t bracket = static_cast<int64_t>(Find(line, "("));
  std::optional<std::string> piece = Left(line, bracket - 2);
  if (!piece) {
    // The total keeps what the lines before counted; this one adds nothing.
    feature.Reservations = kBadReservation;
    return;
  }
  feature.Reservations += *piece;
  feature.Reserved += NumericValue(*piece);
}

}  // namespace quorin
