// Builds a form and its components from the form class's design description (its text is
// read by design_parser.h, its kinds and properties are design_kinds.h's):
//
//   object Form6: TForm6          the form; its kind is the form class
//     Caption = 'Form6'           properties: integers ($hex too), 'strings', identifiers
//     OnCreate = FormCreate       handlers: a method the class publishes, by name
//     object Image1: TImage       components, in paint order, each a published field
//       Visible = False
//     end
//   end
#pragma once

#include <string>

#include "toolkit/form_class.h"

namespace vorlendaze::toolkit {

class TForm;

// Applies the description to form. Every fault (bad syntax, unknown component kind, property
// or handler, a handler of the wrong kind for its event, a component without a published field
// or a published field without a component) fails with a message naming the line.
bool LoadDesign(TForm& form, const TFormClass& form_class, std::string& error);

}  // namespace vorlendaze::toolkit
