/*
 * Walks the settings text by byte offsets, so that one entry can be changed while the bytes around
 * it stay. LastResourceLine finds the line, ReadList cuts its value into entries through
 * NextCharacter, and ReadEntry splits one entry's unescaped text. Offsets into that text are not
 * offsets into the file; RawLength turns the first kind into the second. Escaped and
 * WithoutContinuations prepare text for being written back.
 */
#include "programs/linux/resource_text.h"

#include <cctype>

namespace vorlendaze::xscreensaver {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next character XScreenSaver sees in text[at, end), advancing `at` past its bytes;
// false at the end. A continuation (backslash-newline) is no character.
bool NextCharacter(std::string_view text, std::size_t& at, std::size_t end, char& c) {
  while (at < end) {
    // A backslash with nothing after it in the range escapes nothing and is returned as itself.
    if (text[at] != '\\' || at + 1 >= end) {
      c = text[at++];
      return true;
    }
    const char escaped = text[at + 1];
    at += 2;
    if (escaped == '\n') continue;
    c = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
    return true;
  }
  return false;
}

}  // namespace

std::optional<ResourceLine> LastResourceLine(std::string_view text, std::string_view name) {
  std::optional<ResourceLine> last;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t begin = at;
    std::size_t end = text.size();
    for (std::size_t from = begin;;) {
      const std::size_t newline = text.find('\n', from);
      if (newline == std::string_view::npos) break;
      // A newline after a backslash does not end the line, so the search goes on behind it;
      // without a closing newline the line runs to the text's end.
      if (newline > begin && text[newline - 1] == '\\') {
        from = newline + 1;
        continue;
      }
      end = newline;
      break;
    }
    at = end + 1;
    std::size_t key = begin;
    while (key < end && IsBlank(text[key])) ++key;
    if (key == end || text[key] == '#' || text[key] == '!') continue;
    const std::size_t colon = text.find(':', key);
    // The search for the colon is not bounded by the line: a colon on a later line and npos are
    // both at least `end`, and the line is skipped.
    if (colon >= end || text.substr(key, colon - key) != name) continue;
    std::size_t value = colon + 1;
    while (value < end && IsBlank(text[value])) ++value;
    last = ResourceLine{begin, value, end};
  }
  return last;
}

// For the value "a \n b\n" the blank after a joins the text but `kept` stays 1, so finish cuts it
// off; the blank before b is skipped. The entries are a and b, and ends_in_newline is true.
ListValue ReadList(std::string_view text, const ResourceLine& line) {
  ListValue list;
  ListEntry entry;
  std::size_t kept = 0;  // the entry's length without its trailing blanks
  const auto finish = [&] {
    if (kept == 0) return;
    entry.text.resize(kept);
    list.entries.push_back(std::move(entry));
    entry = {};
    kept = 0;
  };
  std::size_t at = line.value_begin;
  for (char c; ;) {
    const std::size_t from = at;
    if (!NextCharacter(text, at, line.end, c)) break;
    if (c == '\n') {
      if (kept > 0) list.ends_in_newline = true;
      finish();
      entry.text.clear();
      continue;
    }
    if (IsBlank(c) && kept == 0) continue;
    // An entry starts here, so a newline seen earlier no longer follows the last one.
    if (kept == 0) {
      entry.raw_begin = from;
      list.ends_in_newline = false;
    }
    entry.text += c;
    if (!IsBlank(c)) {
      kept = entry.text.size();
      entry.raw_end = at;
    }
  }
  finish();
  return list;
}

// For `GL: "A" run` the label is A and command_at is 8. A first word without a colon right behind
// it, or a quote that is never closed, is left to the command.
EntryParts ReadEntry(std::string_view entry) {
  EntryParts parts;
  std::size_t at = 0;
  const auto skip_blanks = [&] {
    while (at < entry.size() && IsBlank(entry[at])) ++at;
  };
  if (at < entry.size() && entry[at] == '-') {
    parts.disabled = true;
    ++at;
    skip_blanks();
  }
  std::size_t word = at;
  while (word < entry.size() && (std::isalnum(static_cast<unsigned char>(entry[word])) || entry[word] == '-' ||
                                 entry[word] == '_'))
    ++word;
  if (word > at && word < entry.size() && entry[word] == ':') {
    at = word + 1;
    skip_blanks();
  }
  if (at < entry.size() && entry[at] == '"') {
    const std::size_t close = entry.find('"', at + 1);
    if (close != std::string_view::npos) {
      // A view into `entry`: it lives no longer than the text passed in.
      parts.label = entry.substr(at + 1, close - at - 1);
      at = close + 1;
      skip_blanks();
    }
  }
  parts.command_at = at;
  return parts;
}

// For a prefix written `\"A\"` and two blanks, 5 characters take 7 bytes. The count stops right
// behind the last character, before a continuation that may follow.
std::size_t RawLength(std::string_view text, std::size_t raw_begin, std::size_t length) {
  std::size_t at = raw_begin;
  char c;
  for (std::size_t seen = 0; seen < length && NextCharacter(text, at, text.size(), c); ++seen) {
  }
  return at - raw_begin;
}

std::optional<std::string> Escaped(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 8);
  for (const char c : value) {
    if (c == '\n') return std::nullopt;
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string WithoutContinuations(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t at = 0; at < raw.size(); ++at) {
    if (raw[at] == '\\' && at + 1 < raw.size()) {
      // Pairs are copied whole, so the second backslash of an escaped one is not taken for the
      // start of a continuation.
      if (raw[at + 1] != '\n') out += raw.substr(at, 2);
      ++at;
      continue;
    }
    out += raw[at];
  }
  return out;
}

}  // namespace vorlendaze::xscreensaver
