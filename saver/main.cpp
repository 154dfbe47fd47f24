/*
 * Hands the command line to the saver and returns its status.
 */
#include "saver/Vorlendaze.h"

int main(int argc, char** argv) { return vorlendaze::RunVorlendaze(argc, argv); }
