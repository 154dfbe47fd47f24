// A WindowEvents that writes down what it heard, in order, for every backend's tests.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace vorlendaze::platform::testing {

class RecordingEvents : public WindowEvents {
 public:
  void Activated() override { heard.push_back("activated"); }
  void KeyDown(KeyCode key) override {
    heard.push_back("key " + std::to_string(key));
    keys.push_back(key);
  }
  void PointerEntered(RegionId region) override { heard.push_back("entered " + std::to_string(region)); }
  void PointerLeft(RegionId region) override { heard.push_back("left " + std::to_string(region)); }
  void CloseRequested() override { heard.push_back("close"); }
  void DisplaysChanged() override { heard.push_back("displays changed"); }

  // How often it heard exactly this ("activated", "close", "entered 1", ...).
  int Count(std::string_view what) const { return int(std::count(heard.begin(), heard.end(), what)); }
  // Only the pointer's crossings, in order.
  std::vector<std::string> Pointer() const {
    std::vector<std::string> crossings;
    for (const std::string& line : heard) {
      if (line.starts_with("entered ") || line.starts_with("left ")) crossings.push_back(line);
    }
    return crossings;
  }
  void Clear() {
    heard.clear();
    keys.clear();
  }

  std::vector<std::string> heard;
  std::vector<KeyCode> keys;  // the codes, for comparing with the desktop's own
};

}  // namespace vorlendaze::platform::testing
