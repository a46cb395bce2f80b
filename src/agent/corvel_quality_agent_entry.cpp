// The quality agent program's entry: its arguments, joined by blanks, are
// the command line of the run.
#include <string>

#include "agent/k_quality_agent.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return K_qualityAgent::quality_agent_main(commandLine.c_str());
}
