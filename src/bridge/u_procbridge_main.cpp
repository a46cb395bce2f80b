// The bridge program's entry. No platform object and no log file: log lines
// go to standard error, where whoever started the bridge can keep them.
#include "bridge/u_procbridge_mainfunc.h"

int main(int argc, char** argv) { return U_procbridge::mainfunc(argc, argv); }
