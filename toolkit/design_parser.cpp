/*
 * Reads design text into a tree of DesignObject without knowing which kinds or properties exist.
 * ParseDesign cuts the text into trimmed lines and numbers them; Parser takes them one by one and
 * keeps a stack of open objects, where "object" pushes, "end" pops and a property goes to the
 * innermost one. Once the outermost object has ended, nothing but blank and comment lines may
 * follow, and Finish reports a tree left incomplete.
 */
#include "toolkit/design_parser.h"

#include "toolkit/runtime.h"

namespace vorlendaze::toolkit {
namespace {

// A trailing carriage return goes too, so lines ending in CR LF read the same as those ending in
// LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool IsIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

bool ParseValue(std::string_view text, DesignValue& value, std::string& error) {
  if (!text.empty() && text.front() == '\'') {
    value.kind = DesignValue::Kind::String;
    // A doubled quote stands for one: 'it''s' gives it's. A single quote may come just as the last
    // character, so 'a'b' breaks out to the error, and a string that is never closed ends there as
    // well. Characters are appended, so value.text has to come in empty.
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (text[i] != '\'') {
        value.text += text[i];
      } else if (i + 1 < text.size() && text[i + 1] == '\'') {
        value.text += '\'';
        ++i;
      } else if (i + 1 == text.size()) {
        return true;
      } else {
        break;
      }
    }
    error = "badly quoted string " + std::string(text);
    return false;
  }
  if (IsIdentifier(text)) {
    value.kind = DesignValue::Kind::Identifier;
    value.text = std::string(text);
    return true;
  }
  int code = 0;
  Val(text, value.number, code);
  if (code != 0) {
    error = "bad value " + std::string(text);
    return false;
  }
  value.kind = DesignValue::Kind::Integer;
  return true;
}

class Parser {
 public:
  explicit Parser(DesignObject& top) : top_(top) {}

  bool Line(std::string_view line, int number, std::string& error) {
    if (done_) {
      error = "text after the form's end";
      return false;
    }
    if (line == "end") return End(error);
    if (line.starts_with("object ")) return Object(Trim(line.substr(7)), number, error);
    // The first equals sign splits the line, so Caption = 'a=b' keeps its value whole.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      error = "expected \"object Name: Kind\", \"Property = Value\" or \"end\"";
      return false;
    }
    if (open_.empty()) {
      error = "property outside any object";
      return false;
    }
    DesignProperty property{std::string(Trim(line.substr(0, equals))), {}, number};
    if (!ParseValue(Trim(line.substr(equals + 1)), property.value, error)) {
      error = property.name + ": " + error;
      return false;
    }
    open_.back()->properties.push_back(std::move(property));
    return true;
  }

  bool Finish(std::string& error) const {
    if (done_) return true;
    error = open_.empty() ? "no form object" : "missing \"end\"";
    return false;
  }

 private:
  bool Object(std::string_view header, int number, std::string& error) {
    const std::size_t colon = header.find(':');
    const std::string_view name = Trim(header.substr(0, colon));
    // The test for npos is needed: npos + 1 wraps to 0, and a header without a colon would pass
    // its whole text as the kind.
    const std::string_view kind = colon == std::string_view::npos ? "" : Trim(header.substr(colon + 1));
    if (!IsIdentifier(name) || !IsIdentifier(kind)) {
      error = "expected \"object Name: Kind\"";
      return false;
    }
    // The first object fills top_; later ones are added to the innermost open object. Line's test
    // of done_ keeps a second outermost object from getting here.
    DesignObject* object = &top_;
    if (!open_.empty()) object = &open_.back()->objects.emplace_back();
    object->name = std::string(name);
    object->kind = std::string(kind);
    object->line = number;
    open_.push_back(object);
    return true;
  }

  bool End(std::string& error) {
    if (open_.empty()) {
      error = "\"end\" without an object";
      return false;
    }
    open_.pop_back();
    done_ = open_.empty();
    return true;
  }

  DesignObject& top_;
  // The objects not yet ended, outermost first. Pointers stay valid: an object's list of
  // objects grows only while it is the innermost open one.
  std::vector<DesignObject*> open_;
  bool done_ = false;
};

}  // namespace

bool ParseDesign(std::string_view text, DesignObject& top, std::string& error) {
  top = DesignObject{};
  Parser parser(top);
  std::string_view rest = text;
  int number = 0;
  while (!rest.empty() || number == 0) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    // Blank and comment lines count as well, so the number matches the line in the text.
    ++number;
    if (line.empty() || line.starts_with("//")) continue;
    std::string message;
    if (!parser.Line(line, number, message)) {
      error = "line " + std::to_string(number) + ": " + message;
      return false;
    }
  }
  return parser.Finish(error);
}

}  // namespace vorlendaze::toolkit
