# The sanitizer build. One clang build serves both the suite under the
# address and undefined-behaviour sanitizers and the fuzzers: with
# SUNTAN_FUZZ every object also carries libFuzzer's coverage hooks
# (fuzzer-no-link), which the sanitizer runtime answers when no fuzzer is
# linked, and only the harness executables link libFuzzer itself.
if(SUNTAN_FUZZ AND NOT SUNTAN_SANITIZE)
  message(FATAL_ERROR "SUNTAN_FUZZ goes with SUNTAN_SANITIZE: the fuzzers run under both sanitizers")
endif()
if(SUNTAN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SUNTAN_FUZZ needs clang (CC=clang CXX=clang++): libFuzzer is clang's")
endif()
if(NOT SUNTAN_SANITIZE)
  return()
endif()

set(sanitizers address,undefined)
if(SUNTAN_FUZZ)
  set(sanitizers fuzzer-no-link,${sanitizers})
endif()
add_compile_options(-fsanitize=${sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)
# Unoptimised code runs several times slower under the address sanitizer;
# -O1 keeps the asserts of a debug build and the stacks readable.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-O1)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The sanitizers' reports need files and lines only, which cost a fraction
  # of full debug information to build and link.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-gline-tables-only)
  endif()
  # clang 14 cannot emit the function-type check's prologue for coroutines,
  # and does not know GCC's warning names in the pragmas of some files.
  add_compile_options(-fno-sanitize=function -Wno-unknown-warning-option)
endif()
