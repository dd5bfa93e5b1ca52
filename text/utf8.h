#ifndef QUORIN_TEXT_UTF8_H_
#define QUORIN_TEXT_UTF8_H_

#include <string>
#include <string_view>

namespace quorin {

// UTF-8 for outputs that want it (the metrics file). The program's own
// texts stay the bytes of the files; these turn them into UTF-8 at the edge.

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing past U+10FFFF. Plain ASCII is.
bool IsUtf8(std::string_view text);

// `text` read as Windows-1252 (the code page lmutil writes on a Western
// European Windows), in UTF-8. The five bytes Windows-1252 leaves undefined
// stand for the C1 controls, as Windows converts them.
std::string Windows1252ToUtf8(std::string_view text);

// `text` as it is when it is valid UTF-8, else Windows1252ToUtf8(text): the
// reading of a report's names on POSIX, where either may come.
std::string Utf8OrWindows1252(std::string_view text);

// Appends the UTF-8 form of the code point `code` (below U+10000).
void AppendUtf8(char32_t code, std::string& out);

}  // namespace quorin

#endif  // QUORIN_TEXT_UTF8_H_
