// What each kind of object in a design description is made as, and the properties it takes:
// a setter a property, which checks the value and applies it to the object.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "toolkit/design_parser.h"
#include "toolkit/form_class.h"

namespace vorlendaze::toolkit {

class TComponent;
class TForm;

// What values are resolved against: the form's published handlers and embedded resources.
struct DesignContext {
  TForm& form;
  const TFormClass& form_class;
};

// Applies a property's value to an object; false with what is wrong with the value.
using PropertySetter = std::function<bool(TComponent&, const DesignValue&, DesignContext&, std::string& error)>;
using PropertyTable = std::map<std::string, PropertySetter, std::less<>>;

struct ComponentKind {
  std::function<TComponent*(TForm&)> create;  // a new component, owned by the form
  PropertyTable properties;
};

// The form's own properties.
const PropertyTable& FormProperties();
// The component kinds by name (TImage, TLabel, TTimer).
const std::map<std::string, ComponentKind, std::less<>>& ComponentKinds();

}  // namespace vorlendaze::toolkit
