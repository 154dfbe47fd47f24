// The show mode as a process of the watcher's: this program itself (/proc/self/exe) with the
// watcher's --picture, ended with the watcher (SIGTERM when the watcher dies, however it dies).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "programs/linux/idle/idle_watcher.h"

namespace vorlendaze::idle {

class SaverProcess : public SaverLauncher {
 public:
  // `arguments`: what the show mode is given after the program's name.
  explicit SaverProcess(std::vector<std::string> arguments);
  ~SaverProcess() override;
  SaverProcess(const SaverProcess&) = delete;
  SaverProcess& operator=(const SaverProcess&) = delete;

  bool Start() override;
  bool Running() const override { return pid_ > 0; }
  // Readable once the running saver has ended; -1 when none runs.
  int Fd() const { return pidfd_; }
  // After Fd() was readable: collects the ended saver.
  void Collect();
  // Ends the running saver the usual way (SIGTERM: the taskbar comes back), SIGKILL when it
  // has not ended within a few seconds, and collects it.
  void End();

 private:
  void Forget();
  std::vector<std::string> arguments_;
  pid_t pid_ = 0;
  int pidfd_ = -1;
};

}  // namespace vorlendaze::idle
