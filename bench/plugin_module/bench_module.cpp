// A module for plugin_bench: the echo service under the class name BENCH_CLASS, the same
// code plugin_bench also builds in.
#include "bench/plugin_module/bench_echo.hpp"

TANWICK_PLUGIN_MODULE(TANWICK_PLUGIN_CLASS(BenchEcho, BENCH_CLASS))
