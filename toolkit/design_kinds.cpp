/*
 * Holds the tables that map property names to setters, and component kinds to a creation function
 * plus such a table. The templates turn a pointer to a member setter into a PropertySetter
 * closure: it checks the value's kind and range, fills error and returns false on a mismatch, and
 * otherwise calls the setter on the object. The closures cast the TComponent down without a check,
 * so a table must be used just with objects of the kind it was built for. Both tables are built on
 * first use and then stay unchanged.
 */
#include "toolkit/design_kinds.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>

#include "toolkit/forms.h"
#include "toolkit/timer.h"

namespace vorlendaze::toolkit {
namespace {


// Both limits are inclusive, and out is written just on success. A Width of -1 fails with "expects
// a number from 0 to 1000000".
bool Integer(const DesignValue& v, std::int64_t min, std::int64_t max, std::int64_t& out, std::string& error) {
  if (v.kind != DesignValue::Kind::Integer || v.number < min || v.number > max) {
    error = "expects a number from " + std::to_string(min) + " to " + std::to_string(max);
    return false;
  }
  out = v.number;
  return true;
}

// Matches the identifier exactly, case included, so a quoted 'True' or a lower-case true is
// refused where True is expected. The message lists the names in the map's sorted order, as in
// "expects one of False True"; out is untouched on failure.
template <class T>
bool Choice(const DesignValue& v, const std::map<std::string_view, T>& choices, T& out, std::string& error) {
  if (v.kind == DesignValue::Kind::Identifier) {
    if (auto it = choices.find(v.text); it != choices.end()) {
      out = it->second;
      return true;
    }
  }
  error = "expects one of";
  for (const auto& [name, unused] : choices) {
    error += ' ';
    error += name;
  }
  return false;
}

// T is deduced from the setter's parameter. The limits have to fit in T, because T(n) converts the
// 64-bit number without a further check.
template <class C, class T>
PropertySetter IntegerProperty(void (C::*set)(T), std::int64_t min, std::int64_t max) {
  // Captures by copy: the closure lives on in a static table after set, min and max have gone out
  // of scope.
  return [=](TComponent& c, const DesignValue& v, DesignContext&, std::string& error) {
    std::int64_t n;
    if (!Integer(v, min, max, n, error)) return false;
    (static_cast<C&>(c).*set)(T(n));
    return true;
  };
}

// The limit of one million either way, with sizes held to the same maximum, keeps Left + Width at
// no more than 2000000, far inside std::int32_t.
template <class C>
PropertySetter CoordinateProperty(void (C::*set)(std::int32_t)) {
  return IntegerProperty(set, -1000000, 1000000);
}

template <class C>
PropertySetter SizeProperty(void (C::*set)(std::int32_t)) {
  return IntegerProperty(set, 0, 1000000);
}

template <class C>
PropertySetter BoolProperty(void (C::*set)(bool)) {
  return [=](TComponent& c, const DesignValue& v, DesignContext&, std::string& error) {
    bool b;
    if (!Choice<bool>(v, {{"False", false}, {"True", true}}, b, error)) return false;
    (static_cast<C&>(c).*set)(b);
    return true;
  };
}

template <class C, class T>
PropertySetter ChoiceProperty(void (C::*set)(T), std::map<std::string_view, T> choices) {
  return [=](TComponent& c, const DesignValue& v, DesignContext&, std::string& error) {
    T t;
    if (!Choice(v, choices, t, error)) return false;
    (static_cast<C&>(c).*set)(t);
    return true;
  };
}

template <class C>
PropertySetter StringProperty(void (C::*set)(std::string)) {
  return [=](TComponent& c, const DesignValue& v, DesignContext&, std::string& error) {
    if (v.kind != DesignValue::Kind::String) {
      error = "expects a 'quoted string'";
      return false;
    }
    (static_cast<C&>(c).*set)(v.text);
    return true;
  };
}

// An event property: the value names a published method whose signature fits the event.
template <class C, class Event>
PropertySetter EventProperty(Event C::*event) {
  return [=](TComponent& c, const DesignValue& v, DesignContext& context, std::string& error) {
    if (v.kind != DesignValue::Kind::Identifier) {
      error = "expects a handler name";
      return false;
    }
    // The first method of that name decides; if its signature does not fit, the search ends with
    // an error. The handler is bound to the form even when the event belongs to a component, so a
    // timer's OnTimer gets a method of the form.
    for (const auto& method : context.form_class.Methods) {
      if (method.name != v.text) continue;
      AnyHandler handler = method.bind(context.form);
      // get_if gives null unless the variant holds exactly the type Event, so no conversion
      // between handler types takes place.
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

PropertySetter PictureProperty() {
  return [](TComponent& c, const DesignValue& v, DesignContext& context, std::string& error) {
    if (v.kind != DesignValue::Kind::String) {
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

PropertySetter ColorProperty() {
  return [](TComponent& c, const DesignValue& v, DesignContext&, std::string& error) {
    std::int64_t n;
    // A name goes to Choice and anything else to Integer, so a quoted string gets the message
    // about the range 0 to 16777215.
    if (v.kind == DesignValue::Kind::Identifier) {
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

// When C inherits a setter, &C::SetLeft has the type of the class that declares it, so the closure
// casts to that base class and not to C.
template <class C>
void AddBounds(PropertyTable& table) {
  table["Left"] = CoordinateProperty(&C::SetLeft);
  table["Top"] = CoordinateProperty(&C::SetTop);
  table["Width"] = SizeProperty(&C::SetWidth);
  table["Height"] = SizeProperty(&C::SetHeight);
}

}  // namespace

// The lambda runs once, on the first call, and C++ makes concurrent first callers wait for it. A
// new form property needs an entry here, or the loader refuses its name as unknown.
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
    t["OnResize"] = EventProperty(&TForm::OnResize);
    return t;
  }();
  return table;
}

const std::map<std::string, ComponentKind, std::less<>>& ComponentKinds() {
  static const std::map<std::string, ComponentKind, std::less<>> kinds = [] {
    std::map<std::string, ComponentKind, std::less<>> k;
    ComponentKind image{[](TForm& f) -> TComponent* { return f.AddControl<TImage>(); }, {}};
    AddBounds<TImage>(image.properties);
    image.properties["Visible"] = BoolProperty(&TImage::SetVisible);
    image.properties["AutoSize"] = BoolProperty(&TImage::SetAutoSize);
    image.properties["Stretch"] = BoolProperty(&TImage::SetStretch);
    image.properties["Center"] = BoolProperty(&TImage::SetCenter);
    image.properties["Picture"] = PictureProperty();
    k["TImage"] = std::move(image);

    ComponentKind label{[](TForm& f) -> TComponent* { return f.AddControl<TLabel>(); }, {}};
    AddBounds<TLabel>(label.properties);
    label.properties["Visible"] = BoolProperty(&TLabel::SetVisible);
    label.properties["Caption"] = StringProperty(&TLabel::SetCaption);
    label.properties["Transparent"] = BoolProperty(&TLabel::SetTransparent);
    label.properties["WordWrap"] = BoolProperty(&TLabel::SetWordWrap);
    label.properties["Alignment"] = ChoiceProperty<TLabel, TAlignment>(
        &TLabel::SetAlignment, {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}});
    label.properties["Layout"] =
        ChoiceProperty<TLabel, TTextLayout>(&TLabel::SetLayout, {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}});
    label.properties["OnMouseLeave"] = EventProperty(&TLabel::OnMouseLeave);
    k["TLabel"] = std::move(label);

    ComponentKind timer{[](TForm& f) -> TComponent* {
                 auto owned = std::make_unique<TTimer>();
                 // Taken before the move, which leaves owned empty; the form holds the timer from
                 // then on and the caller gets a plain pointer.
                 TTimer* raw = owned.get();
                 f.AddComponent(std::move(owned));
                 return raw;
               },
               {}};
    timer.properties["Enabled"] = BoolProperty(&TTimer::SetEnabled);
    // The upper limit is 4294967295, compared as a 64-bit number; zero is accepted too.
    timer.properties["Interval"] = IntegerProperty(&TTimer::SetInterval, 0, 0xFFFFFFFF);
    timer.properties["OnTimer"] = EventProperty(&TTimer::OnTimer);
    k["TTimer"] = std::move(timer);
    return k;
  }();
  return kinds;
}


}  // namespace vorlendaze::toolkit
