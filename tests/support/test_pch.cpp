// Nothing: the test programs' shared precompiled header is made with this
// file's flags (tests/CMakeLists.txt).
