# The browser build (Emscripten, WebGL 2). Its compiler must see only its own
# system headers: the header-only libraries are linked into a prefix of their
# own, since the machine's /usr/include would bring the host's C library in.
set(SUNTAN_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${SUNTAN_WEB_INCLUDE})
foreach(entry glm nlohmann stb)
  string(MAKE_C_IDENTIFIER ${entry} name)
  find_path(${name}_HOST_DIR ${entry} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    REQUIRED)
  file(CREATE_LINK ${${name}_HOST_DIR}/${entry} ${SUNTAN_WEB_INCLUDE}/${entry} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${SUNTAN_WEB_INCLUDE}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${SUNTAN_WEB_INCLUDE})
# Every target sees the prefix as system headers (their own warnings are not
# ours); the folders the modules name for these libraries are left empty, as
# naming the prefix again there would make it an ordinary include folder.
include_directories(SYSTEM ${SUNTAN_WEB_INCLUDE})
set(GLM_INCLUDE_DIR "")
set(STB_INCLUDE_DIR "")

# No exceptions: their landing pads were about a tenth of the page's code.
# Content errors are reported without them (the readers check what they take,
# and the JSON parser's faults are taken from the parser as it stops); what
# the JSON library would still throw is said on the console and stops the
# page (web_json_faults.h). With link-time optimisation and -Oz they keep the
# page inside its download budget (tools/build-web.sh).
add_compile_options(-fno-exceptions -flto -Oz
  "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/web_json_faults.h")
add_link_options(-fno-exceptions -flto -Oz)
# The toolchain's libc++ has only <experimental/coroutine>, which its clang
# calls deprecated; platform/core/coroutine.h picks it there.
target_compile_options(suntan_warnings INTERFACE -Wno-deprecated-experimental-coroutine)

# The page needs the game only: the tests and benchmarks run natively.
set(SUNTAN_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(SUNTAN_BUILD_BENCH OFF CACHE BOOL "" FORCE)
