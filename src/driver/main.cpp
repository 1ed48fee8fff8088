// Entry point of velquist: the driver reads the command line and does the rest.
#include "driver/Driver.h"

int main(int argc, char* argv[]) { return RunVelquist(argc, argv); }
