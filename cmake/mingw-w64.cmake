# Cross-building the Windows program with mingw-w64 (x86-64). The -posix
# compilers: their C++ library has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZIMBREL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZIMBREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZIMBREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZIMBREL_MINGW_PREFIX}-windres)
set(CMAKE_OBJCOPY ${ZIMBREL_MINGW_PREFIX}-objcopy)
set(CMAKE_STRIP ${ZIMBREL_MINGW_PREFIX}-strip)
set(CMAKE_CXX_STANDARD 20)

set(CMAKE_FIND_ROOT_PATH /usr/${ZIMBREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# One self-contained executable: no compiler runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Resources are UTF-8 (the version strings hold Chinese text).
set(CMAKE_RC_FLAGS_INIT "--codepage=65001")
