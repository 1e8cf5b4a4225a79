# The posix thread model is needed for std::thread and std::mutex.
set(CMAKE_C_COMPILER ${TERMLINK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TERMLINK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TERMLINK_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TERMLINK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Binaries import system DLLs only: no libgcc, libstdc++ or winpthread DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
