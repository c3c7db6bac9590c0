// A native plug-in library for the loader tests (built by tests/CMakeLists.txt): one exported entry.
extern "C" __attribute__((visibility("default"))) int VelmoraTestPluginAnswer() { return 42; }
