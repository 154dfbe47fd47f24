// Putting the display mode into XScreenSaver's programs list, for lists of thousands of entries:
// the time grows with the file's size, no faster.
#include <benchmark/benchmark.h>

#include <string>

#include "programs/linux/xscreensaver_list.h"

namespace {

// A saved settings file whose list has `entries` entries (the mode's among them, when `with_mode`).
std::string Settings(int entries, bool with_mode) {
  std::string text = "# XScreenSaver Preferences File\ntimeout:\t0:10:00\nprograms:\t\t\t\t\t\t\t\t      \\\n";
  for (int i = 0; i < entries; ++i) {
    if (with_mode && i == entries / 2)
      text += "\t\t\t\t\"Vorlendaze\"  vorlendaze --root --picture /home/me/old.jpg\t\t\t    \\n\\\n";
    else
      text += "-\t\t\t\t\"Maze " + std::to_string(i) + "\"  maze --root --seed " + std::to_string(i) + "\t\t\t    \\n\\\n";
  }
  text += "\t\t\t\tattraction --root\t\t\t    \\n\n\npointerHysteresis:\t10\n";
  return text;
}

void Edit(benchmark::State& state, bool with_mode) {
  const std::string settings = Settings(int(state.range(0)), with_mode);
  const std::string command = "vorlendaze --root --picture '/home/me/Mum'\\''s garden.jpg'";
  for (auto _ : state) {
    const auto edit = vorlendaze::xscreensaver::AddToProgramsList(settings, "", "Vorlendaze", command);
    benchmark::DoNotOptimize(edit.text.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(settings.size()));
}

void BM_AddToList(benchmark::State& state) { Edit(state, false); }
void BM_ReplaceInList(benchmark::State& state) { Edit(state, true); }

}  // namespace

BENCHMARK(BM_AddToList)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceInList)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
