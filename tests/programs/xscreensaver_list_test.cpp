// Putting the display mode into XScreenSaver's programs list: every other line kept, the list
// still valid resource text, the same result however often it is done.
#include "programs/linux/xscreensaver_list.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "programs/linux/resource_text.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace vorlendaze::xscreensaver {
namespace {

const char* kDefaults =
    "*timeout:\t\t0:10:00\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\n"
    "*other:\tvalue\n";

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
    const std::size_t split = value.find("\\n", from);
    std::string entry = value.substr(from, split == std::string::npos ? std::string::npos : split - from);
    entry.erase(0, entry.find_first_not_of(" \t"));
    entry.erase(entry.find_last_not_of(" \t") + 1);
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
    EXPECT_EQ(edit.position, 4) << c.name;
    // Every other line stays as it was.
    for (const char* kept : {"# XScreenSaver Preferences File\n", "timeout:\t0:05:00\n", "mode:\t\tone\n",
                             "selected:\t1\n", "\npointerHysteresis:\t10\n"}) {
      if (c.settings.find(kept) != std::string::npos) {
        EXPECT_NE(edit.text.find(kept), std::string::npos) << kept;
      }
    }
    if (c.settings.rfind("timeout", 0) == 0) {
      EXPECT_EQ(edit.text.rfind("timeout:\t0:05:00\nprograms:", 0), 0u);
    }
    // Done again: nothing changes.
    const ListEdit again = AddToProgramsList(edit.text, kDefaults, "Vorlendaze", "vorlendaze --root");
    EXPECT_FALSE(again.changed) << c.name;
    EXPECT_EQ(again.text, edit.text) << c.name;
    EXPECT_EQ(again.position, 4) << c.name;
  }
}

TEST(XScreenSaverList, AnotherPictureReplacesTheEntryWithTheSameLabel) {
  const ListEdit first = AddToProgramsList(kSaved, kDefaults, "Vorlendaze", "vorlendaze --root");
  const ListEdit second = AddToProgramsList(first.text, kDefaults, "Vorlendaze", "vorlendaze --root --picture '/a b.bmp'");
  EXPECT_TRUE(second.changed);
  const std::vector<std::string> entries = Entries(second.text);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[3], "\"Vorlendaze\"  vorlendaze --root --picture '/a b.bmp'");
}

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
      // A newline cannot stand in the settings file: printf makes it.
      {"/usr/libexec/vorlendaze/vorlendaze", "/home/me/a\nb%.bmp", "vorlendaze --root --picture \"$(printf '/home/me/a\\nb%%.bmp')\""},
      {"/usr/libexec/vorlendaze/vorlendaze", "/home/me/a\n", ""},  // the shell drops a newline at the end
      {"/usr/libexec/vorlendaze/vorlendaze", "/home/me/a\\nb.bmp", "vorlendaze --root --picture '/home/me/a\\nb.bmp'"},
      {"/home/me/my apps/vorlendaze", "", "'/home/me/my apps/vorlendaze' --root"},
      {"/home/me/new\napps/vorlendaze", "", ""},  // printf's word would read as the entry's label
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
  std::ofstream(settings) << kSaved;
  std::filesystem::permissions(settings, std::filesystem::perms(0600));
  ASSERT_TRUE(AddToSettingsFile(settings, defaults, "Vorlendaze", "vorlendaze --root", message)) << message;
  std::ifstream backup(settings.string() + ".vorlendaze.bak");
  std::stringstream backed_up;
  backed_up << backup.rdbuf();
  EXPECT_EQ(backed_up.str(), kSaved);
  EXPECT_EQ(std::filesystem::status(settings).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600));
  EXPECT_FALSE(std::filesystem::exists(settings.string() + ".vorlendaze.tmp"));
}


std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWhole(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

const std::filesystem::path kLists = XSCREENSAVER_LISTS;
const char* kInstalled = "/usr/libexec/vorlendaze/vorlendaze";

// Each case: a settings file as users have them, the picture added, the file expected after
// and the number the mode has in the list. VORLENDAZE_WRITE_FIXTURES=1 writes the files after.
TEST(XScreenSaverList, EditsEverySettingsFileAsExpected) {
  struct Case {
    const char* before;
    const char* after;  // nullptr: unchanged
    std::string picture;
    int position;
  };
  const Case cases[] = {
      {"saved-list", "saved-list", "/home/me/garden.jpg", 3},
      {"no-list", "no-list", "/home/me/garden.jpg", 4},
      {"empty-file", "empty-file", "", 4},
      {"labelled", "labelled", "/home/me/garden.jpg", 2},
      // As xscreensaver-settings writes the entry back: no label; found by its command.
      {"unlabelled", "unlabelled", "/home/me/garden.jpg", 2},
      {"disabled", "disabled", "/home/me/garden.jpg", 2},
      {"default-visual", "default-visual", "/home/me/garden.jpg", 2},
      {"disabled-visual-unlabelled", nullptr, "", 1},
      {"other-install", "other-install", "/home/me/garden.jpg", 2},
      {"indented", "indented", "/home/me/garden.jpg", 3},
      {"two-lists", "two-lists", "/home/me/garden.jpg", 4},
      {"commented-lists", "commented-lists", "/home/me/garden.jpg", 3},
      {"no-newline-escape", "no-newline-escape", "/home/me/garden.jpg", 2},
      {"empty-list", "empty-list", "/home/me/garden.jpg", 1},
      {"already-there", nullptr, "/home/me/garden.jpg", 2},
      {"duplicates", "duplicates", "/home/me/garden.jpg", 2},
      {"label-only", "label-only", "/home/me/garden.jpg", 2},
      {"end-of-file", "end-of-file", "/home/me/garden.jpg", 3},
      {"escaped-entries", "escaped-entries", "/home/me/c:\\d.jpg", 2},
      // Paths as people name their folders: what XScreenSaver's reader and then the shell
      // take out is put in.
      {"saved-list", "quoted-apostrophe", "/home/me/Mum's photos/garden.jpg", 3},
      {"saved-list", "quoted-shell-characters", "/home/me/\"best\" $HOME `date` \\n \\\\ a\tb !#;&|<>*?[]{}~.jpg", 3},
      {"saved-list", "quoted-newline", "/home/me/two\nlines/100%.jpg", 3},
      {"saved-list", "quoted-utf8", "/home/me/Fotos/Grüße \xe2\x98\x83 \xe9.jpg", 3},
  };
  const std::string defaults = ReadWhole(kLists / "app-defaults");
  const bool write = std::getenv("VORLENDAZE_WRITE_FIXTURES") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + (c.after ? c.after : "unchanged"));
    const std::string before = ReadWhole(kLists / (std::string(c.before) + ".before"));
    const std::string command = ModeCommand(kInstalled, c.picture);
    ASSERT_FALSE(command.empty());
    const ListEdit edit = AddToProgramsList(before, defaults, "Vorlendaze", command);
    ASSERT_EQ(edit.error, "");
    EXPECT_EQ(edit.changed, c.after != nullptr);
    EXPECT_EQ(edit.position, c.position);
    const std::filesystem::path after = kLists / (std::string(c.after ? c.after : c.before) + (c.after ? ".after" : ".before"));
    if (write && c.after) WriteWhole(after, edit.text);
    EXPECT_EQ(edit.text, ReadWhole(after));
    // Done again: nothing changes.
    const ListEdit again = AddToProgramsList(edit.text, defaults, "Vorlendaze", command);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.position, c.position);
  }
}

// The entries of the last programs list as XScreenSaver reads them (its rules as measured):
// "\n" a newline, "\t" a tab, "\r" a carriage return, "\" and any other character that character.
std::vector<std::string> XScreenSaverEntries(const std::string& text) {
  std::string value;
  std::istringstream lines(text);
  bool in_list = false;
  for (std::string line, logical; std::getline(lines, line);) {
    logical += line;
    if (!logical.empty() && logical.back() == '\\') {
      logical.pop_back();
      continue;
    }
    const std::size_t key = logical.find_first_not_of(" \t");
    if (key != std::string::npos && logical.compare(key, 9, "programs:") == 0) {
      value = logical.substr(key + 9);
      in_list = true;
    }
    logical.clear();
  }
  std::vector<std::string> entries;
  if (!in_list) return entries;
  std::string entry;
  const auto finish = [&] {
    entry.erase(0, entry.find_first_not_of(" \t"));
    entry.erase(entry.find_last_not_of(" \t") + 1);
    if (!entry.empty()) entries.push_back(entry);
    entry.clear();
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      c = value[++i];
      c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    if (c == '\n') finish();
    else entry += c;
  }
  finish();
  return entries;
}

// What the mode's command gives the program as its picture once XScreenSaver has read the
// settings file and /bin/sh has run it ("exec " and the command, as XScreenSaver does).
std::string PictureAsRun(const std::filesystem::path& folder, const std::string& picture) {
  const std::filesystem::path program = folder / "vorlendaze";
  const std::filesystem::path out = folder / "picture";
  WriteWhole(program, "#!/bin/sh\nprintf '%s' \"$3\" >\"$PICTURE_OUT\"\n");
  std::filesystem::permissions(program, std::filesystem::perms(0755));
  std::filesystem::remove(out);
  const ListEdit edit =
      AddToProgramsList("programs: maze --root \\n\n", "", "Vorlendaze", ModeCommand(program, picture));
  const std::vector<std::string> entries = XScreenSaverEntries(edit.text);
  if (entries.size() != 2 || entries[1].rfind("\"Vorlendaze\"  ", 0) != 0) return "(no entry)";
  const std::string script = "exec " + entries[1].substr(14);
  const std::string variable = "PICTURE_OUT=" + out.string();
  char* arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script.c_str()), nullptr};
  char* environment[] = {const_cast<char*>(variable.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, arguments, environment) != 0) return "(no shell)";
  int status = 0;
  waitpid(child, &status, 0);
  return ReadWhole(out);
}

TEST(XScreenSaverList, TheShellGivesThePictureItsBytes) {
  testing::TempFolder folder;
  std::string every_byte = "/x/";
  for (int c = 1; c < 256; ++c)
    if (c != '/' && c != '\n') every_byte += char(c);
  const std::string pictures[] = {
      every_byte + "/end",
      "/home/me/Mum's photos/garden.jpg",
      "/home/me/a\\'b\\\\c\\nd\\te.jpg",
      "/home/me/\"$(touch /tmp/owned)\" `id` ${HOME} %s %%.jpg",
      "/home/me/two\nlines\n\nthree/p.jpg",
      "/home/me/ leading and trailing blanks \t/x.jpg",
  };
  for (const std::string& picture : pictures) EXPECT_EQ(PictureAsRun(folder.Path(), picture), picture);
}

TEST(XScreenSaverList, EntriesReadBackAsXScreenSaverReadsThem) {
  const std::string text = ReadWhole(kLists / "quoted-shell-characters.after");
  const std::vector<std::string> entries = XScreenSaverEntries(text);
  ASSERT_EQ(entries.size(), 3u);
  const std::optional<ResourceLine> line = LastResourceLine(text, "programs");
  ASSERT_TRUE(line);
  const ListValue list = ReadList(text, *line);
  ASSERT_EQ(list.entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(list.entries[i].text, entries[i]);
}

// The file, its backup and the folder they are in, and nothing else left there.
std::set<std::string> FolderNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWhole(defaults_, ReadWhole(kLists / "app-defaults"));
    std::filesystem::create_directory(home_);
  }
  bool Add(std::string& message, const std::string& picture = "/home/me/garden.jpg") {
    return AddToSettingsFile(settings_, defaults_, "Vorlendaze", ModeCommand(kInstalled, picture), message);
  }
  testing::TempFolder folder_;
  const std::filesystem::path home_ = folder_.Path() / "home";
  const std::filesystem::path settings_ = home_ / ".xscreensaver";
  const std::filesystem::path backup_ = home_ / ".xscreensaver.vorlendaze.bak";
  const std::filesystem::path defaults_ = folder_.Path() / "XScreenSaver";
  const std::string saved_ = ReadWhole(kLists / "saved-list.before");
  const std::string added_ = ReadWhole(kLists / "saved-list.after");
};

TEST_F(SettingsFile, ALinkedFileIsEditedWhereItIsKeptWithItsMode) {
  std::filesystem::create_directories(folder_.Path() / "dotfiles" / "x");
  const auto kept = folder_.Path() / "dotfiles" / "x" / "xscreensaver";
  WriteWhole(kept, saved_);
  std::filesystem::permissions(kept, std::filesystem::perms(0640));
  // ~/.xscreensaver -> dotfiles/xscreensaver -> x/xscreensaver, relative links as dotfile tools make them.
  std::filesystem::create_symlink("x/xscreensaver", folder_.Path() / "dotfiles" / "xscreensaver");
  std::filesystem::create_symlink("../dotfiles/xscreensaver", settings_);
  std::string message;
  ASSERT_TRUE(Add(message)) << message;
  EXPECT_TRUE(std::filesystem::is_symlink(settings_));
  EXPECT_EQ(std::filesystem::read_symlink(settings_), "../dotfiles/xscreensaver");
  EXPECT_EQ(ReadWhole(kept), added_);
  EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(ReadWhole(backup_), saved_);
  EXPECT_EQ(std::filesystem::status(backup_).permissions(), std::filesystem::perms(0640));
  EXPECT_NE(message.find("a link to"), std::string::npos) << message;
  EXPECT_EQ(FolderNames(folder_.Path() / "dotfiles" / "x"), std::set<std::string>{"xscreensaver"});
}

TEST_F(SettingsFile, ADanglingLinkGetsItsFileMade) {
  std::filesystem::create_directory(folder_.Path() / "dotfiles");
  std::filesystem::create_symlink(folder_.Path() / "dotfiles" / "xscreensaver", settings_);
  std::string message;
  ASSERT_TRUE(Add(message)) << message;
  EXPECT_TRUE(std::filesystem::is_symlink(settings_));
  EXPECT_EQ(XScreenSaverEntries(ReadWhole(folder_.Path() / "dotfiles" / "xscreensaver")).size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(backup_));
}

TEST_F(SettingsFile, WhatCannotBeEditedIsRefusedLeavingNothingBehind) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(settings_); }, "is a folder"},
      {"a link into a missing folder",
       [&] { std::filesystem::create_symlink(folder_.Path() / "gone" / "xscreensaver", settings_); },
       "in a folder that does not exist"},
      {"a loop of links", [&] { std::filesystem::create_symlink(".xscreensaver", settings_); }, "Too many levels"},
      {"a list of an odd form",
       [&] { WriteWhole(settings_, "programs: maze --root \\n\\\n  qix \\"); }, "cannot be edited safely"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home_);
    std::filesystem::create_directory(home_);
    c.make();
    const std::set<std::string> names = FolderNames(home_);
    std::string message;
    EXPECT_FALSE(Add(message));
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_EQ(FolderNames(home_), names);
  }
}

// Runs `work` in a child process and gives its exit status.
int InChild(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) _exit(work());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SettingsFile, AFullDiskChangesNothingAndLeavesNothingBehind) {
  // A list so long that the new file does not fit under the file-size limit the child has.
  std::string long_list = "timeout:\t0:05:00\nprograms:\t\\\n";
  for (int i = 0; i < 3000; ++i) long_list += "\t\t\t\tmaze --root -seed " + std::to_string(i) + "\t\\n\\\n";
  long_list += "\t\t\t\tqix -root\t\\n\n";
  WriteWhole(settings_, long_list);
  WriteWhole(backup_, "the backup before\n");
  const std::set<std::string> names = FolderNames(home_);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const int status = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20000, 20000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string message;
    const bool done = Add(message);
    (void)!write(pipe_ends[1], message.data(), message.size());
    return done ? 0 : 1;
  });
  close(pipe_ends[1]);
  char buffer[512] = {};
  (void)!read(pipe_ends[0], buffer, sizeof buffer - 1);
  close(pipe_ends[0]);
  EXPECT_EQ(status, 1);
  EXPECT_NE(std::string(buffer).find("File too large"), std::string::npos) << buffer;
  EXPECT_EQ(ReadWhole(settings_), long_list);
  EXPECT_EQ(ReadWhole(backup_), "the backup before\n");
  EXPECT_EQ(FolderNames(home_), names);
}

// Eight editors at once, round after round: each round ends with the file as one editor alone
// would leave it, the backup the file as it was, and no lock or temporary file left.
TEST_F(SettingsFile, EditsAtOnceComeOneAfterTheOther) {
  for (const bool same_picture : {true, false}) {
    for (int round = 0; round < 25; ++round) {
      SCOPED_TRACE((same_picture ? "same picture, round " : "other pictures, round ") + std::to_string(round));
      std::filesystem::remove(backup_);
      WriteWhole(settings_, saved_);
      int start[2];
      ASSERT_EQ(pipe(start), 0);
      std::vector<pid_t> children;
      for (int i = 0; i < 8; ++i) {
        const pid_t child = fork();
        if (child == 0) {
          close(start[1]);
          char go;
          (void)!read(start[0], &go, 1);
          std::string message;
          _exit(Add(message, same_picture ? "/home/me/garden.jpg" : "/home/me/garden" + std::to_string(i) + ".jpg") ? 0 : 1);
        }
        children.push_back(child);
      }
      close(start[0]);
      close(start[1]);  // every child reads the end of the pipe at once
      for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
      const std::string now = ReadWhole(settings_);
      const std::vector<std::string> entries = XScreenSaverEntries(now);
      ASSERT_EQ(entries.size(), 3u) << now;
      if (same_picture) {
        EXPECT_EQ(now, added_);
        EXPECT_EQ(ReadWhole(backup_), saved_);
      } else {
        EXPECT_EQ(entries[2].rfind("\"Vorlendaze\"  vorlendaze --root --picture /home/me/garden", 0), 0u) << entries[2];
        EXPECT_EQ(XScreenSaverEntries(ReadWhole(backup_)).size(), 3u);
      }
      EXPECT_EQ(FolderNames(home_), (std::set<std::string>{".xscreensaver", ".xscreensaver.vorlendaze.bak"}));
    }
  }
}

}  // namespace
}  // namespace vorlendaze::xscreensaver
