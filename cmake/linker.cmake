# LLVM's linker links the test executables several times faster than the
# GNU one, which was a good part of a build; without it the default stays.
if(EMSCRIPTEN)
  return()
endif()
find_program(SUNTAN_LLD ld.lld)
if(SUNTAN_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld SUNTAN_HAS_LLD)
  if(SUNTAN_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
