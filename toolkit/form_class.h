// What a form class publishes so that its design description can build it: the class name,
// the description itself, embedded resources it names, and its component fields and handler
// methods by name.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "toolkit/types.h"

namespace vorlendaze::toolkit {

class TComponent;
class TForm;

using AnyHandler = std::variant<TNotifyEvent, TKeyEvent, TCloseEvent>;

struct PublishedMethod {
  std::string_view name;
  std::function<AnyHandler(TForm&)> bind;
};

struct PublishedField {
  std::string_view name;
  // Stores the component in the field; false when its kind does not fit the field's type.
  std::function<bool(TForm&, TComponent&)> assign;
};

struct EmbeddedResource {
  std::string_view name;
  std::span<const unsigned char> bytes;
};

struct TFormClass {
  std::string_view ClassName;
  std::string_view Design;
  std::vector<EmbeddedResource> Resources;
  std::vector<PublishedField> Fields;
  std::vector<PublishedMethod> Methods;
};

template <class Form, class C>
PublishedField PublishField(std::string_view name, C* Form::*field) {
  return {name, [field](TForm& form, TComponent& component) {
            C* typed = dynamic_cast<C*>(&component);
            if (typed == nullptr) return false;
            static_cast<Form&>(form).*field = typed;
            return true;
          }};
}

template <class Form>
PublishedMethod PublishMethod(std::string_view name, void (Form::*method)(TObject*)) {
  return {name, [method](TForm& form) {
            Form* self = &static_cast<Form&>(form);
            return AnyHandler{TNotifyEvent([self, method](TObject* Sender) { (self->*method)(Sender); })};
          }};
}

template <class Form>
PublishedMethod PublishMethod(std::string_view name, void (Form::*method)(TObject*, TKeyCode&, TShiftState)) {
  return {name, [method](TForm& form) {
            Form* self = &static_cast<Form&>(form);
            return AnyHandler{TKeyEvent([self, method](TObject* Sender, TKeyCode& Key, TShiftState Shift) {
              (self->*method)(Sender, Key, Shift);
            })};
          }};
}

template <class Form>
PublishedMethod PublishMethod(std::string_view name, void (Form::*method)(TObject*, TCloseAction&)) {
  return {name, [method](TForm& form) {
            Form* self = &static_cast<Form&>(form);
            return AnyHandler{TCloseEvent([self, method](TObject* Sender, TCloseAction& Action) {
              (self->*method)(Sender, Action);
            })};
          }};
}

}  // namespace vorlendaze::toolkit
