#include "plugins/file/file_read_sink.hpp"

// Only a sink that says it takes files is handed one.
void TWKFileReadSink::receiveFile(twk::FileHandle, std::uint64_t, std::uint64_t) {}
