/*
 * Turns a form class's design text into a live form. LoadDesign parses the whole text first and
 * then lets a Builder apply the resulting tree: the form's name and properties, then one component
 * after another, with names_ collecting the component names so that the published fields can be
 * checked against them at the end. The first fault stops the work, and what was already applied to
 * the form stays there.
 */
#include "toolkit/design.h"

#include <set>
#include <string_view>

#include "toolkit/design_kinds.h"
#include "toolkit/design_parser.h"
#include "toolkit/forms.h"

namespace vorlendaze::toolkit {
namespace {

// Makes the form and its components of the parsed description; errors name the line.
class Builder {
 public:
  Builder(TForm& form, const TFormClass& form_class) : context_{form, form_class} {}

  bool Build(const DesignObject& top, std::string& error) {
    const std::string_view class_name = context_.form_class.ClassName;
    if (top.kind != class_name) {
      return Fail(top.line, "the form is of kind " + top.kind + ", expected " + std::string(class_name), error);
    }
    context_.form.SetName(top.name);
    if (!Properties(context_.form, top, FormProperties(), error)) return false;
    for (const DesignObject& object : top.objects) {
      if (!Component(object, error)) return false;
    }
    // Component has already refused names without a field; this is the other direction, a field
    // whose name never came up. The description has no line for it, so the message carries no
    // number.
    for (const auto& field : context_.form_class.Fields) {
      if (!names_.contains(std::string(field.name))) {
        error = "published field " + std::string(field.name) + " has no component";
        return false;
      }
    }
    return true;
  }

 private:
  static bool Fail(int line, const std::string& what, std::string& error) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  bool Component(const DesignObject& object, std::string& error) {
    if (!object.objects.empty()) return Fail(object.objects.front().line, "components cannot hold components", error);
    const auto& kinds = ComponentKinds();
    const auto kind = kinds.find(object.kind);
    if (kind == kinds.end()) return Fail(object.line, "unknown component kind " + object.kind, error);
    // The insert comes first because it also records the name for Build's last check; for a second
    // Image1 it returns false. The form's own name is not in names_ and is compared separately.
    if (!names_.insert(object.name).second || object.name == context_.form.Name())
      return Fail(object.line, "a second object named " + object.name, error);
    const PublishedField* field = nullptr;
    for (const auto& f : context_.form_class.Fields) {
      if (f.name == object.name) field = &f;
    }
    if (field == nullptr) return Fail(object.line, "no published field for component " + object.name, error);
    TComponent* component = kind->second.create(context_.form);
    component->SetName(object.name);
    // The field is bound before the properties are applied, so a kind that does not fit is
    // reported ahead of a bad property value.
    if (!field->assign(context_.form, *component))
      return Fail(object.line, "field " + object.name + " cannot hold a " + object.kind, error);
    return Properties(*component, object, kind->second.properties, error);
  }

  bool Properties(TComponent& component, const DesignObject& object, const PropertyTable& table, std::string& error) {
    for (const DesignProperty& property : object.properties) {
      const auto setter = table.find(property.name);
      if (setter == table.end())
        return Fail(property.line, "unknown property " + property.name + " of " + object.kind, error);
      std::string what;
      if (!setter->second(component, property.value, context_, what))
        return Fail(property.line, property.name + ": " + what, error);
    }
    return true;
  }

  DesignContext context_;
  std::set<std::string> names_;
};

}  // namespace

bool LoadDesign(TForm& form, const TFormClass& form_class, std::string& error) {
  DesignObject top;
  std::string what;
  if (!ParseDesign(form_class.Design, top, what) || !Builder(form, form_class).Build(top, what)) {
    error = "design of " + std::string(form_class.ClassName) + (what.starts_with("line ") ? ", " : ": ") + what;
    return false;
  }
  return true;
}

}  // namespace vorlendaze::toolkit
