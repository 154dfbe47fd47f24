// The design description's text alone: objects, their properties and values, and the faults of
// the text itself, before any form is made of it.
#include "toolkit/design_parser.h"

#include <gtest/gtest.h>

namespace vorlendaze::toolkit {
namespace {

// Feeds texts straight to ParseDesign, with no form class or application behind them. The first
// test walks the tree that a sound text gives; the second runs a table of broken texts and
// compares the messages. Kinds such as TForm6 or TA are made known to nobody, so what counts here
// is the shape of the text and of its values.
TEST(DesignParser, ReadsObjectsPropertiesAndValuesWithTheirLines) {
  const char* text =
      "// the form\n"
      "object Form6: TForm6\n"
      "  Caption = 'It''s'\n"
      "  Width = $1E0\n"
      "\n"
      "  BorderStyle = bsNone\n"
      "  object Image1: TImage\n"
      "    Left = -5\n"
      "  end\n"
      "  object Timer1: TTimer\n"
      "  end\n"
      "end\n";
  DesignObject top;
  std::string error;
  ASSERT_TRUE(ParseDesign(text, top, error)) << error;
  EXPECT_EQ(top.name, "Form6");
  EXPECT_EQ(top.kind, "TForm6");
  EXPECT_EQ(top.line, 2);
  // Stops the test here if the count is off, since the lines below index into the list.
  ASSERT_EQ(top.properties.size(), 3u);
  EXPECT_EQ(top.properties[0].name, "Caption");
  EXPECT_EQ(top.properties[0].value.kind, DesignValue::Kind::String);
  EXPECT_EQ(top.properties[0].value.text, "It's");
  EXPECT_EQ(top.properties[1].value.kind, DesignValue::Kind::Integer);
  // A dollar sign marks hexadecimal: $1E0 is 1 * 256 + 14 * 16 + 0 = 480.
  EXPECT_EQ(top.properties[1].value.number, 480);
  EXPECT_EQ(top.properties[2].value.kind, DesignValue::Kind::Identifier);
  EXPECT_EQ(top.properties[2].line, 6);
  ASSERT_EQ(top.objects.size(), 2u);
  EXPECT_EQ(top.objects[0].name, "Image1");
  EXPECT_EQ(top.objects[0].properties.at(0).value.number, -5);
  EXPECT_EQ(top.objects[1].kind, "TTimer");
  EXPECT_EQ(top.objects[1].line, 10);
}

TEST(DesignParser, FaultsOfTheTextNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The first two faults show only when the text runs out, so their messages carry no line number.
  const Case cases[] = {
      {"", "no form object"},
      {"object A: TA\n  Width = 1\n", "missing \"end\""},
      {"end\n", "line 1: \"end\" without an object"},
      {"object A: TA\nend\nobject B: TB\nend\n", "line 3: text after the form's end"},
      {"Width = 1\n", "line 1: property outside any object"},
      {"object A: TA\n  Width 1\nend\n", "line 2: expected \"object Name: Kind\", \"Property = Value\" or \"end\""},
      {"object A\nend\n", "line 1: expected \"object Name: Kind\""},
      {"object A: TA\n  Caption = 'open\nend\n", "line 2: Caption: badly quoted string 'open"},
      {"object A: TA\n  Height = $1G0\nend\n", "line 2: Height: bad value $1G0"},
  };
  for (const Case& c : cases) {
    DesignObject top;
    std::string error;
    EXPECT_FALSE(ParseDesign(c.text, top, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace vorlendaze::toolkit
