// The module's entry point: the classes config.xml may name.
#include "src/@MODULE@.hpp"

TANWICK_PLUGIN_MODULE(TANWICK_PLUGIN_CLASS(@NAME@, "@NAME@"))
