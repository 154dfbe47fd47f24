// The login's entry for the watcher: where it goes, how its Exec line carries any path, and
// that it is written whole, replaced and removed.
#include "programs/linux/idle/autostart_entry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/test_files.h"

namespace vorlendaze::idle {
namespace {

// The first argument wins only when it is an absolute path; null, empty or relative falls back to
// .config under the second. With no usable home either, the result is an empty path, which stands
// for no folder.
TEST(AutostartEntry, FolderFromTheEnvironment) {
  EXPECT_EQ(AutostartFolder("/home/me/conf", "/home/me"), "/home/me/conf/autostart");
  EXPECT_EQ(AutostartFolder(nullptr, "/home/me"), "/home/me/.config/autostart");
  EXPECT_EQ(AutostartFolder("", "/home/me"), "/home/me/.config/autostart");
  EXPECT_EQ(AutostartFolder("relative", "/home/me"), "/home/me/.config/autostart");  // not absolute: ignored
  EXPECT_EQ(AutostartFolder(nullptr, nullptr), "");
  EXPECT_EQ(AutostartFolder(nullptr, ""), "");
}

// Two layers of escaping meet here. Quoting an argument puts a backslash before a double quote,
// dollar, backtick or backslash, and the entry's string value then doubles each backslash. A
// dollar therefore ends up behind two backslashes in the file, and a single backslash becomes
// four.
TEST(AutostartEntry, ExecArgumentsQuotedAndEscaped) {
  struct Case {
    std::string argument;
    std::optional<std::string> exec;
  };
  // A space or an apostrophe calls for quotes but no backslash, and a percent sign is doubled
  // without quotes. UTF-8 letters pass as they are, while a newline, a byte that is not UTF-8 or
  // an empty argument gives no value at all.
  const Case cases[] = {
      {"/usr/bin/vorlendaze", "/usr/bin/vorlendaze"},
      {"5m", "5m"},
      {"/home/me/my pictures/a.jpg", "\"/home/me/my pictures/a.jpg\""},
      {"/x/100%.png", "/x/100%%.png"},
      {"/x/it's.png", "\"/x/it's.png\""},
      {"/x/a\"b.png", "\"/x/a\\\\\"b.png\""},     // \" in the line, its backslash doubled in the value
      {"/x/$HOME.png", "\"/x/\\\\$HOME.png\""},
      {"/x/a\\b.png", "\"/x/a\\\\\\\\b.png\""},  // \\ in the line, each doubled in the value
      {"/x/`b`.png", "\"/x/\\\\`b\\\\`.png\""},
      {"/x/ü.png", "/x/ü.png"},
      {"/x/a\nb.png", std::nullopt},
      {"/x/\xff.png", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ExecArgument(c.argument), c.exec) << c.argument;
}

TEST(AutostartEntry, RunsTheWatcherWithTheTimeAndPicture) {
  const auto entry = AutostartEntry("/opt/v z/vorlendaze", "5m", std::filesystem::path("/home/me/a b.png"));
  ASSERT_TRUE(entry);
  EXPECT_NE(entry->find("[Desktop Entry]\nType=Application\nName=Vorlendaze\n"), std::string::npos) << *entry;
  // The newlines at both ends make this match the whole line, so nothing can stand before or after
  // the arguments. Only the two paths with spaces are quoted.
  EXPECT_NE(entry->find("\nExec=\"/opt/v z/vorlendaze\" --on-idle 5m --picture \"/home/me/a b.png\"\n"), std::string::npos)
      << *entry;
  // Without a picture the line must end right after the time, with no --picture left over.
  const auto plain = AutostartEntry("/usr/bin/vorlendaze", "300", std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_NE(plain->find("\nExec=/usr/bin/vorlendaze --on-idle 300\n"), std::string::npos) << *plain;
  // A picture path that cannot be written in an Exec line refuses the whole entry; the picture is
  // not silently dropped.
  EXPECT_FALSE(AutostartEntry("/usr/bin/vorlendaze", "5m", std::filesystem::path("/a\nb")));
}

// A file that cannot be opened reads as an empty string, so a missing entry fails the comparisons
// below.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AutostartEntry, WrittenReplacedAndRemoved) {
  const testing::TempFolder home;
  const std::filesystem::path folder = home.Path() / ".config" / "autostart";
  std::string message;
  ASSERT_TRUE(WriteAutostartEntry(folder, "first\n", message)) << message;  // the folders made
  EXPECT_EQ(Read(folder / "vorlendaze.desktop"), "first\n");
  ASSERT_TRUE(WriteAutostartEntry(folder, "second\n", message)) << message;
  EXPECT_EQ(Read(folder / "vorlendaze.desktop"), "second\n");
  // Counting the folder's entries after the second write shows that replacing leaves just the one
  // file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "a temporary file left behind";
  // The mask drops any bits outside the permission set, then the mode must be exactly read and
  // write for the owner and read for everyone else.
  EXPECT_EQ(std::filesystem::status(folder / "vorlendaze.desktop").permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));
  ASSERT_TRUE(RemoveAutostartEntry(folder, message)) << message;
  EXPECT_FALSE(std::filesystem::exists(folder / "vorlendaze.desktop"));
  // Removing is idempotent: an entry that is already gone counts as success.
  EXPECT_TRUE(RemoveAutostartEntry(folder, message)) << "none there is done too: " << message;
}

TEST(AutostartEntry, AFolderThatCannotBeMadeIsOneLine) {
  const testing::TempFolder home;
  // The temporary stream closes at the end of this statement, so the file exists before the write
  // is tried. A regular file in the path stops the folder from being made even for root, which
  // permissions would not.
  std::ofstream(home.Path() / "config") << "a file where the folder would be";
  std::string message;
  EXPECT_FALSE(WriteAutostartEntry(home.Path() / "config" / "autostart", "entry\n", message));
  EXPECT_NE(message.find("cannot write in"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace vorlendaze::idle
