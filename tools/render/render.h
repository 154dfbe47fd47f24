// The renderer's command: parsing, the passes, the outputs. Exit status 0 on success, 1 when a
// file cannot be read or written, 2 for a usage error.
#pragma once

namespace vorlendaze::tools::render {

int RunRender(int argc, char** argv);

}  // namespace vorlendaze::tools::render
