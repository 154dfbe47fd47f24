// XScreenSaver's settings file as XScreenSaver itself reads it: "name: value" lines, a line
// ending in a backslash continued on the next (comments too), "#" and "!" comment lines, the
// last line of a name winning; in a value "\n" a newline, "\t" a tab, "\r" a carriage return
// and "\" before any other character that character. A list resource (`programs`) is its value
// split at newlines, each entry trimmed, empty ones dropped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlendaze::xscreensaver {

// Where the last line of a resource lies in the text: [begin, end) from its name to its last
// physical line's end (before that line's newline), its value from value_begin.
struct ResourceLine {
  std::size_t begin = 0, value_begin = 0, end = 0;
};

// The last line setting `name` ("programs"; the app-defaults file's "*programs"), if any.
std::optional<ResourceLine> LastResourceLine(std::string_view text, std::string_view name);

// One entry of a list resource: its text as XScreenSaver sees it (unescaped, trimmed) and
// where that text lies in the file, [raw_begin, raw_end).
struct ListEntry {
  std::string text;
  std::size_t raw_begin = 0, raw_end = 0;
};

struct ListValue {
  std::vector<ListEntry> entries;
  // Whether a newline follows the last entry, so another can be added after it without one.
  bool ends_in_newline = false;
};

ListValue ReadList(std::string_view text, const ResourceLine& line);

// An entry's parts: "[-] [visual:] ["label"] command", a leading "-" disabling it.
struct EntryParts {
  bool disabled = false;
  std::optional<std::string_view> label;
  std::size_t command_at = 0;  // where the command starts in the entry's text
};
EntryParts ReadEntry(std::string_view entry);

// The file's bytes for the first `length` characters XScreenSaver sees from raw_begin (an
// entry's prefix before its command), counted in the file's bytes.
std::size_t RawLength(std::string_view text, std::size_t raw_begin, std::size_t length);

// `value` written so that XScreenSaver reads it back as it stands; nothing when it holds a
// newline, which would end the entry.
std::optional<std::string> Escaped(std::string_view value);

// The file's text from [begin, end) with its continuations (backslash-newline) taken out, so
// that it fits on one line and reads the same.
std::string WithoutContinuations(std::string_view raw);

}  // namespace vorlendaze::xscreensaver
