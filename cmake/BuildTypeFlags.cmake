# Loaded by project() after the compiler's own defaults: a Release build is optimised at -O2, which compiles
# markedly faster than CMake's -O3 and runs this program just as well.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
