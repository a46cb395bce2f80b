// The one translation unit that holds Catch's runner for every test program.
#define CATCH_CONFIG_MAIN
#include <catch.hpp>
