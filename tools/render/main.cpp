// vorlendaze-render: runs the saver's hue cycle on a picture without a desktop.
//   vorlendaze-render [--passes N] [--apng FILE] INPUT OUTPUT.bmp|OUTPUT.png  (INPUT: BMP, PNG or JPEG)
#include "tools/render/render.h"

int main(int argc, char** argv) { return vorlendaze::tools::render::RunRender(argc, argv); }
