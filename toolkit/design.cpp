#include "toolkit/design.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "toolkit/forms.h"
#include "toolkit/runtime.h"
#include "toolkit/timer.h"

namespace vorlendaze::toolkit {
namespace {

struct Value {
  enum class Kind { Integer, Identifier, String } kind = Kind::Identifier;
  std::int64_t number = 0;
  std::string text;
};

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

bool ParseValue(std::string_view text, Value& value, std::string& error) {
  if (!text.empty() && text.front() == '\'') {
    value.kind = Value::Kind::String;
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
    value.kind = Value::Kind::Identifier;
    value.text = std::string(text);
    return true;
  }
  int code = 0;
  Val(text, value.number, code);
  if (code != 0) {
    error = "bad value " + std::string(text);
    return false;
  }
  value.kind = Value::Kind::Integer;
  return true;
}

// Resolves values against the form class: handlers, resources.
struct Context {
  TForm& form;
  const TFormClass& form_class;
};

using Setter = std::function<bool(TComponent&, const Value&, Context&, std::string& error)>;
using PropertyTable = std::map<std::string, Setter, std::less<>>;

bool Integer(const Value& v, std::int64_t min, std::int64_t max, std::int64_t& out, std::string& error) {
  if (v.kind != Value::Kind::Integer || v.number < min || v.number > max) {
    error = "expects a number from " + std::to_string(min) + " to " + std::to_string(max);
    return false;
  }
  out = v.number;
  return true;
}

template <class T>
bool Choice(const Value& v, const std::map<std::string_view, T>& choices, T& out, std::string& error) {
  if (v.kind == Value::Kind::Identifier) {
    if (auto it = choices.find(v.text); it != choices.end()) {
      out = it->second;
      return true;
    }
  }
  error = "expects one of";
  for (const auto& [name, unused] : choices) error += " " + std::string(name);
  return false;
}

template <class C, class T>
Setter IntegerProperty(void (C::*set)(T), std::int64_t min, std::int64_t max) {
  return [=](TComponent& c, const Value& v, Context&, std::string& error) {
    std::int64_t n;
    if (!Integer(v, min, max, n, error)) return false;
    (static_cast<C&>(c).*set)(T(n));
    return true;
  };
}

template <class C>
Setter CoordinateProperty(void (C::*set)(std::int32_t)) {
  return IntegerProperty(set, -1000000, 1000000);
}

template <class C>
Setter SizeProperty(void (C::*set)(std::int32_t)) {
  return IntegerProperty(set, 0, 1000000);
}

template <class C>
Setter BoolProperty(void (C::*set)(bool)) {
  return [=](TComponent& c, const Value& v, Context&, std::string& error) {
    bool b;
    if (!Choice<bool>(v, {{"False", false}, {"True", true}}, b, error)) return false;
    (static_cast<C&>(c).*set)(b);
    return true;
  };
}

template <class C, class T>
Setter ChoiceProperty(void (C::*set)(T), std::map<std::string_view, T> choices) {
  return [=](TComponent& c, const Value& v, Context&, std::string& error) {
    T t;
    if (!Choice(v, choices, t, error)) return false;
    (static_cast<C&>(c).*set)(t);
    return true;
  };
}

template <class C>
Setter StringProperty(void (C::*set)(std::string)) {
  return [=](TComponent& c, const Value& v, Context&, std::string& error) {
    if (v.kind != Value::Kind::String) {
      error = "expects a 'quoted string'";
      return false;
    }
    (static_cast<C&>(c).*set)(v.text);
    return true;
  };
}

// An event property: the value names a published method whose signature fits the event.
template <class C, class Event>
Setter EventProperty(Event C::*event) {
  return [=](TComponent& c, const Value& v, Context& context, std::string& error) {
    if (v.kind != Value::Kind::Identifier) {
      error = "expects a handler name";
      return false;
    }
    for (const auto& method : context.form_class.Methods) {
      if (method.name != v.text) continue;
      AnyHandler handler = method.bind(context.form);
      if (Event* typed = std::get_if<Event>(&handler)) {
        static_cast<C&>(c).*event = std::move(*typed);
        return true;
      }
      error = "handler " + v.text + " does not fit this event";
      return false;
    }
    error = "unknown handler " + v.text + " (not published by " + std::string(context.form_class.ClassName) + ")";
    return false;
  };
}

Setter PictureProperty() {
  return [](TComponent& c, const Value& v, Context& context, std::string& error) {
    if (v.kind != Value::Kind::String) {
      error = "expects the 'name' of an embedded picture";
      return false;
    }
    for (const auto& resource : context.form_class.Resources) {
      if (resource.name != v.text) continue;
      if (static_cast<TImage&>(c).Picture()->LoadFromPng(resource.bytes, error)) return true;
      error = "picture " + v.text + ": " + error;
      return false;
    }
    error = "no embedded picture named " + v.text;
    return false;
  };
}

Setter ColorProperty() {
  return [](TComponent& c, const Value& v, Context&, std::string& error) {
    std::int64_t n;
    if (v.kind == Value::Kind::Identifier) {
      TColor colour;
      if (!Choice<TColor>(v, {{"clWhite", clWhite}, {"clBlack", clBlack}}, colour, error)) return false;
      n = colour;
    } else if (!Integer(v, 0, 0xFFFFFF, n, error)) {
      return false;
    }
    static_cast<TForm&>(c).SetColor(TColor(n));
    return true;
  };
}

template <class C>
void AddBounds(PropertyTable& table) {
  table["Left"] = CoordinateProperty(&C::SetLeft);
  table["Top"] = CoordinateProperty(&C::SetTop);
  table["Width"] = SizeProperty(&C::SetWidth);
  table["Height"] = SizeProperty(&C::SetHeight);
}

const PropertyTable& FormProperties() {
  static const PropertyTable table = [] {
    PropertyTable t;
    AddBounds<TForm>(t);
    t["ClientWidth"] = SizeProperty(&TForm::SetClientWidth);
    t["ClientHeight"] = SizeProperty(&TForm::SetClientHeight);
    t["BorderStyle"] = ChoiceProperty<TForm, TBorderStyle>(&TForm::SetBorderStyle, {{"bsNone", bsNone}, {"bsSizeable", bsSizeable}});
    t["WindowState"] = ChoiceProperty<TForm, TWindowState>(&TForm::SetWindowState, {{"wsNormal", wsNormal}, {"wsMaximized", wsMaximized}});
    t["Color"] = ColorProperty();
    t["Caption"] = StringProperty(&TForm::SetCaption);
    t["OnCreate"] = EventProperty(&TForm::OnCreate);
    t["OnActivate"] = EventProperty(&TForm::OnActivate);
    t["OnKeyDown"] = EventProperty(&TForm::OnKeyDown);
    t["OnClose"] = EventProperty(&TForm::OnClose);
    return t;
  }();
  return table;
}

struct Kind {
  std::function<TComponent*(TForm&)> create;
  PropertyTable properties;
};

const std::map<std::string, Kind, std::less<>>& ComponentKinds() {
  static const std::map<std::string, Kind, std::less<>> kinds = [] {
    std::map<std::string, Kind, std::less<>> k;
    Kind image{[](TForm& f) -> TComponent* { return f.AddControl<TImage>(); }, {}};
    AddBounds<TImage>(image.properties);
    image.properties["Visible"] = BoolProperty(&TImage::SetVisible);
    image.properties["AutoSize"] = BoolProperty(&TImage::SetAutoSize);
    image.properties["Stretch"] = BoolProperty(&TImage::SetStretch);
    image.properties["Center"] = BoolProperty(&TImage::SetCenter);
    image.properties["Picture"] = PictureProperty();
    k["TImage"] = std::move(image);

    Kind label{[](TForm& f) -> TComponent* { return f.AddControl<TLabel>(); }, {}};
    AddBounds<TLabel>(label.properties);
    label.properties["Visible"] = BoolProperty(&TLabel::SetVisible);
    label.properties["Caption"] = StringProperty(&TLabel::SetCaption);
    label.properties["Transparent"] = BoolProperty(&TLabel::SetTransparent);
    label.properties["OnMouseLeave"] = EventProperty(&TLabel::OnMouseLeave);
    k["TLabel"] = std::move(label);

    Kind timer{[](TForm& f) -> TComponent* {
                 auto owned = std::make_unique<TTimer>();
                 TTimer* raw = owned.get();
                 f.AddComponent(std::move(owned));
                 return raw;
               },
               {}};
    timer.properties["Enabled"] = BoolProperty(&TTimer::SetEnabled);
    timer.properties["Interval"] = IntegerProperty(&TTimer::SetInterval, 0, 0xFFFFFFFF);
    timer.properties["OnTimer"] = EventProperty(&TTimer::OnTimer);
    k["TTimer"] = std::move(timer);
    return k;
  }();
  return kinds;
}

class Loader {
 public:
  Loader(TForm& form, const TFormClass& form_class) : context_{form, form_class} {}

  bool Load(std::string& error) {
    std::string_view rest = context_.form_class.Design;
    int line_number = 0;
    while (!rest.empty() || line_number == 0) {
      const std::size_t end = rest.find('\n');
      const std::string_view line = Trim(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      ++line_number;
      if (line.empty() || line.starts_with("//")) continue;
      std::string message;
      if (!Line(line, message)) {
        error = "design of " + std::string(context_.form_class.ClassName) + ", line " + std::to_string(line_number) +
                ": " + message;
        return false;
      }
    }
    std::string message;
    if (!Finish(message)) {
      error = "design of " + std::string(context_.form_class.ClassName) + ": " + message;
      return false;
    }
    return true;
  }

 private:
  bool Line(std::string_view line, std::string& error) {
    if (done_) {
      error = "text after the form's end";
      return false;
    }
    if (line == "end") return End(error);
    if (line.starts_with("object ")) return Object(Trim(line.substr(7)), error);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      error = "expected \"object Name: Kind\", \"Property = Value\" or \"end\"";
      return false;
    }
    if (depth_ == 0) {
      error = "property outside any object";
      return false;
    }
    return Property(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), error);
  }

  bool Object(std::string_view header, std::string& error) {
    const std::size_t colon = header.find(':');
    const std::string_view name = Trim(header.substr(0, colon));
    const std::string_view kind = colon == std::string_view::npos ? "" : Trim(header.substr(colon + 1));
    if (!IsIdentifier(name) || !IsIdentifier(kind)) {
      error = "expected \"object Name: Kind\"";
      return false;
    }
    if (depth_ == 0) {
      if (kind != context_.form_class.ClassName) {
        error = "the form is of kind " + std::string(kind) + ", expected " + std::string(context_.form_class.ClassName);
        return false;
      }
      context_.form.SetName(std::string(name));
      current_ = &context_.form;
      properties_ = &FormProperties();
      kind_ = std::string(kind);
      depth_ = 1;
      return true;
    }
    if (depth_ > 1) {
      error = "components cannot hold components";
      return false;
    }
    const auto& kinds = ComponentKinds();
    const auto found = kinds.find(kind);
    if (found == kinds.end()) {
      error = "unknown component kind " + std::string(kind);
      return false;
    }
    if (!names_.insert(std::string(name)).second || name == context_.form.Name()) {
      error = "a second object named " + std::string(name);
      return false;
    }
    const PublishedField* field = nullptr;
    for (const auto& f : context_.form_class.Fields) {
      if (f.name == name) field = &f;
    }
    if (field == nullptr) {
      error = "no published field for component " + std::string(name);
      return false;
    }
    TComponent* component = found->second.create(context_.form);
    component->SetName(std::string(name));
    if (!field->assign(context_.form, *component)) {
      error = "field " + std::string(name) + " cannot hold a " + std::string(kind);
      return false;
    }
    current_ = component;
    properties_ = &found->second.properties;
    kind_ = std::string(kind);
    depth_ = 2;
    return true;
  }

  bool Property(std::string_view name, std::string_view text, std::string& error) {
    const auto setter = properties_->find(name);
    if (setter == properties_->end()) {
      error = "unknown property " + std::string(name) + " of " + kind_;
      return false;
    }
    Value value;
    if (!ParseValue(text, value, error) || !setter->second(*current_, value, context_, error)) {
      error = std::string(name) + ": " + error;
      return false;
    }
    return true;
  }

  bool End(std::string& error) {
    if (depth_ == 0) {
      error = "\"end\" without an object";
      return false;
    }
    if (--depth_ == 0) {
      done_ = true;
    } else {
      current_ = &context_.form;
      properties_ = &FormProperties();
      kind_ = std::string(context_.form_class.ClassName);
    }
    return true;
  }

  bool Finish(std::string& error) {
    if (!done_) {
      error = depth_ == 0 ? "no form object" : "missing \"end\"";
      return false;
    }
    for (const auto& field : context_.form_class.Fields) {
      if (!names_.contains(std::string(field.name))) {
        error = "published field " + std::string(field.name) + " has no component";
        return false;
      }
    }
    return true;
  }

  Context context_;
  TComponent* current_ = nullptr;
  const PropertyTable* properties_ = nullptr;
  std::string kind_;
  std::set<std::string> names_;
  int depth_ = 0;
  bool done_ = false;
};

}  // namespace

bool LoadDesign(TForm& form, const TFormClass& form_class, std::string& error) {
  return Loader(form, form_class).Load(error);
}

}  // namespace vorlendaze::toolkit
