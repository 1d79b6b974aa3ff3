// The module's entry point: the classes config.xml may name.
#include "src/secrets_store.hpp"

TANWICK_PLUGIN_MODULE(TANWICK_PLUGIN_CLASS(SecretsStore, "SecretsStore"))
