// Entry point of velquist: no arguments are read; the run does the rest.
#include "driver/Driver.h"

int main() { return RunVelquist(); }
