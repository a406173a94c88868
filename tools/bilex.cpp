// The program in its window. The only command-line word it knows is --mono, which stands for a
// machine with the monochrome adapter (as does BILEX_ADAPTER=hercules in the environment).
#include <cstring>

#include "app/program.h"
#include "platform/graphics.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mono") == 0) mono_adapter_present = true;
  }
  return run_program();
}
