// The design description's text, read into objects and properties, before anything is made of
// it (design.h applies them to a form). The format, in the manner of a Delphi form file:
//
//   object Form6: TForm6          an object: name and kind
//     Caption = 'Form6'           properties: integers ($hex too), 'strings', identifiers
//     object Image1: TImage       objects inside objects
//     end
//   end
//
// Blank lines and lines starting with // are passed over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlendaze::toolkit {

struct DesignValue {
  enum class Kind { Integer, Identifier, String } kind = Kind::Identifier;
  std::int64_t number = 0;  // Integer
  std::string text;         // Identifier, String (quotes undone)
};

struct DesignProperty {
  std::string name;
  DesignValue value;
  int line = 0;
};

struct DesignObject {
  std::string name;
  std::string kind;
  int line = 0;
  std::vector<DesignProperty> properties;  // in the order written
  std::vector<DesignObject> objects;       // in the order written
};

// Reads the one top-level object of `text` into `top`. On a fault returns false with
// "line N: what" (or, for a fault of the whole, just what) in `error`.
bool ParseDesign(std::string_view text, DesignObject& top, std::string& error);

}  // namespace vorlendaze::toolkit
