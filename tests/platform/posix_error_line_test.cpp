// Error lines on standard error: whole lines where there is room, nothing (and no wait, no
// SIGPIPE) where there is none.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/posix_error_line.h"

namespace vorlendaze::platform::posix {
namespace {

// Standard error replaced by a pipe's write end for the test's life.
class PipedStderr : public ::testing::Test {
 protected:
  PipedStderr() {
    EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0);
    saved_ = dup(STDERR_FILENO);
    dup2(fds_[1], STDERR_FILENO);
  }
  ~PipedStderr() override {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    if (fds_[0] >= 0) close(fds_[0]);
    close(fds_[1]);
  }
  // Everything in the pipe now.
  std::string Drain() {
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    return text;
  }
  void Fill() {
    fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    const std::string page(4096, 'x');
    while (write(fds_[1], page.data(), page.size()) > 0) {
    }
    fcntl(fds_[1], F_SETFL, 0);
  }
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

TEST_F(PipedStderr, ALineIsWrittenWholeWithTheProgramsName) {
  WriteErrorLine("Cannot load picture \"a.bmp\": no such file");
  EXPECT_EQ(Drain(), std::string(program_invocation_short_name) + ": Cannot load picture \"a.bmp\": no such file\n");
  WriteErrorLine(std::string(10000, 'y'));
  const std::string cut = Drain();
  EXPECT_EQ(cut.size(), 4096u);
  EXPECT_EQ(cut.back(), '\n');
}

// Neither waits: a blocked write would hold the test until its time runs out.
TEST_F(PipedStderr, AFullPipeOrOneNobodyReadsLosesTheLine) {
  Fill();
  WriteErrorLine("lost");
  const std::string full = Drain();
  EXPECT_EQ(full.find("lost"), std::string::npos);
  close(fds_[0]);
  fds_[0] = -1;
  WriteErrorLine("lost too");  // SIGPIPE would end the test program
}

}  // namespace
}  // namespace vorlendaze::platform::posix
