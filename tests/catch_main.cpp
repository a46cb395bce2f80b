// The unit-test programs' entry: the Catch implementation lives in the value
// library, which the programs share with the product.
#include "u/base/u_unit_test.h"

int main(int argc, char* argv[]) { return U::runCatchMain(argc, argv); }
