// Putting the display mode into XScreenSaver's programs list: every other line kept, the list
// still valid resource text, the same result however often it is done.
#include "programs/linux/xscreensaver_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/test_files.h"

namespace vorlendaze::xscreensaver {
namespace {

// A list as the defaults file holds it, its names led by "*". Each entry ends in the two
// characters \n, and a backslash at the line's end carries the value on; the last entry has no
// such backslash, which ends the list. There are three entries, so an added one comes fourth.
const char* kDefaults =
    "*timeout:\t\t0:10:00\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\n"
    "*other:\tvalue\n";

// Here the names have no "*", and the list sits between other settings, so damage on either side
// of it would show. One entry has a leading dash and a quoted label, which must both survive the
// edit.
const char* kSaved =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:05:00\n"
    "mode:\t\tone\n"
    "selected:\t1\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "-\t\t     \"Qix (solid)\" \tqix -root -solid\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\n"
    "\n"
    "pointerHysteresis:\t10\n";

// The list's entries as XScreenSaver reads them: the value joined across its continuation
// lines, split at "\n".
std::vector<std::string> Entries(const std::string& text, const std::string& name = "programs:") {
  // A match at the start of a line is preferred, the + 1 stepping over the line break that was
  // searched for with it. The plain search covers a list that opens the text, where no line break
  // comes before the name.
  const std::size_t at = text.find("\n" + name) == std::string::npos ? text.find(name) : text.find("\n" + name) + 1;
  std::vector<std::string> entries;
  if (at == std::string::npos) return entries;
  std::string value;
  std::istringstream lines(text.substr(at + name.size()));
  for (std::string line; std::getline(lines, line);) {
    const bool continues = !line.empty() && line.back() == '\\';
    value += continues ? line.substr(0, line.size() - 1) : line;
    if (!continues) break;
  }
  for (std::size_t from = 0;;) {
    // The separator is a backslash followed by an n, not a line break, hence the step of 2 further
    // down.
    const std::size_t split = value.find("\\n", from);
    std::string entry = value.substr(from, split == std::string::npos ? std::string::npos : split - from);
    // An entry of blanks alone becomes empty here, as npos erases everything; the next line then
    // gets npos + 1, which is 0, and erases nothing. Blanks inside an entry stay, so the expected
    // texts contain their tabs.
    entry.erase(0, entry.find_first_not_of(" \t"));
    entry.erase(entry.find_last_not_of(" \t") + 1);
    // The list ends with a separator, so the piece after the last one is empty and is no entry.
    if (!entry.empty()) entries.push_back(entry);
    if (split == std::string::npos) break;
    from = split + 2;
  }
  return entries;
}

TEST(XScreenSaverList, AddsTheEntryKeepingEverythingElse) {
  struct Case {
    const char* name;
    std::string settings;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"saved settings", kSaved,
       {"maze --root", "-\t\t     \"Qix (solid)\" \tqix -root -solid", "attraction --root", "\"Vorlendaze\"  vorlendaze --root"}},
      // Never saved: the list starts from XScreenSaver's own, so no mode drops off it.
      {"no settings file", "",
       {"maze --root", "- GL: \t\t\t\tsuperquadrics --root", "attraction --root", "\"Vorlendaze\"  vorlendaze --root"}},
      {"settings without a list, no newline at the end", "timeout:\t0:05:00",
       {"maze --root", "- GL: \t\t\t\tsuperquadrics --root", "attraction --root", "\"Vorlendaze\"  vorlendaze --root"}},
  };
  for (const Case& c : cases) {
    const ListEdit edit = AddToProgramsList(c.settings, kDefaults, "Vorlendaze", "vorlendaze --root");
    EXPECT_TRUE(edit.changed) << c.name;
    EXPECT_EQ(Entries(edit.text), c.entries) << c.name << ":\n" << edit.text;
    // Positions count from 1: three entries come before the new one in every row, whether the list
    // was saved or taken from the defaults.
    EXPECT_EQ(edit.position, 4) << c.name;
    // Every other line stays as it was.
    for (const char* kept : {"# XScreenSaver Preferences File\n", "timeout:\t0:05:00\n", "mode:\t\tone\n",
                             "selected:\t1\n", "\npointerHysteresis:\t10\n"}) {
      // One set of lines serves all rows, so a line counts only where the row's settings had it.
      if (c.settings.find(kept) != std::string::npos) {
        EXPECT_NE(edit.text.find(kept), std::string::npos) << kept;
      }
    }
    // Searching backwards from 0 tests the start alone, which picks the row without a final
    // newline. The edit has to supply that newline, or "programs:" would run on from the timeout's
    // value and be lost as a setting.
    if (c.settings.rfind("timeout", 0) == 0) {
      EXPECT_EQ(edit.text.rfind("timeout:\t0:05:00\nprograms:", 0), 0u);
    }
    // Done again: nothing changes.
    const ListEdit again = AddToProgramsList(edit.text, kDefaults, "Vorlendaze", "vorlendaze --root");
    // The second run must find its own entry in the text it wrote, and still report the position
    // although it changes nothing.
    EXPECT_FALSE(again.changed) << c.name;
    EXPECT_EQ(again.text, edit.text) << c.name;
    EXPECT_EQ(again.position, 4) << c.name;
  }
}

// The label identifies the entry, not the command: after the second edit there are still four
// entries rather than five, and the fourth has the new command.
TEST(XScreenSaverList, AnotherPictureReplacesTheEntryWithTheSameLabel) {
  const ListEdit first = AddToProgramsList(kSaved, kDefaults, "Vorlendaze", "vorlendaze --root");
  const ListEdit second = AddToProgramsList(first.text, kDefaults, "Vorlendaze", "vorlendaze --root --picture '/a b.bmp'");
  EXPECT_TRUE(second.changed);
  const std::vector<std::string> entries = Entries(second.text);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[3], "\"Vorlendaze\"  vorlendaze --root --picture '/a b.bmp'");
}

// A program under /usr/libexec is called by its bare name, one in a home folder by its full path.
// Quotes in a picture's path are closed, escaped and reopened, so it's becomes 'it'\''s'. An empty
// command means the path can't be written in the list: a typed backslash and n would split the
// entry just as a newline would end it.
TEST(XScreenSaverList, CommandNamesTheModeTheWayXScreenSaverFindsIt) {
  struct Case {
    const char* program;
    std::string picture;
    std::string command;
  };
  const Case cases[] = {
      {"/usr/libexec/vorlendaze/vorlendaze", "", "vorlendaze --root"},
      {"/home/me/.local/libexec/vorlendaze/vorlendaze", "", "/home/me/.local/libexec/vorlendaze/vorlendaze --root"},
      {"/usr/libexec/vorlendaze/vorlendaze", "/home/me/it's mine.bmp",
       "vorlendaze --root --picture '/home/me/it'\\''s mine.bmp'"},
      {"/usr/libexec/vorlendaze/vorlendaze", "/home/me/a\nb.bmp", ""},  // a newline would end the entry
      {"/usr/libexec/vorlendaze/vorlendaze", "/home/me/a\\nb.bmp", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ModeCommand(c.program, c.picture), c.command) << c.program << " " << c.picture;
}

TEST(XScreenSaverList, TheFileIsBackedUpAndReplacedWhole) {
  testing::TempFolder folder;
  const auto settings = folder.Path() / ".xscreensaver";
  const auto defaults = folder.Path() / "XScreenSaver";
  std::ofstream(defaults) << kDefaults;
  std::string message;
  // No settings file yet: made, nothing to back up.
  ASSERT_TRUE(AddToSettingsFile(settings, defaults, "Vorlendaze", "vorlendaze --root", message)) << message;
  EXPECT_FALSE(std::filesystem::exists(settings.string() + ".vorlendaze.bak"));
  EXPECT_NE(message.find("xscreensaver-command -select 4"), std::string::npos) << message;
  std::filesystem::remove(settings);
  // The unnamed stream is closed at the end of this statement, so the whole text is on disk before
  // the edit reads it.
  std::ofstream(settings) << kSaved;
  // Replacing a file can leave it with a new file's permissions, so the test sets narrow ones
  // first and expects them back afterwards.
  std::filesystem::permissions(settings, std::filesystem::perms(0600));
  ASSERT_TRUE(AddToSettingsFile(settings, defaults, "Vorlendaze", "vorlendaze --root", message)) << message;
  std::ifstream backup(settings.string() + ".vorlendaze.bak");
  std::stringstream backed_up;
  backed_up << backup.rdbuf();
  // The backup holds the text from before the edit, not the edited list.
  EXPECT_EQ(backed_up.str(), kSaved);
  EXPECT_EQ(std::filesystem::status(settings).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600));
  EXPECT_FALSE(std::filesystem::exists(settings.string() + ".vorlendaze.tmp"));
}

}  // namespace
}  // namespace vorlendaze::xscreensaver
