// The unit-test programs' entry: the Catch implementation lives in the value
// library, which the programs share with the product.
#include "u/text/u_test_runners.h"

int main(int argc, char* argv[]) { return U::runCatchMain(argc, argv); }
