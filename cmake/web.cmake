# The browser build (Emscripten, WebGL 2). Its compiler must see only its own
# system headers: the header-only libraries are linked into a prefix of their
# own, since the machine's /usr/include would bring the host's C library in.
set(SUNTAN_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${SUNTAN_WEB_INCLUDE})
foreach(library glm nlohmann stb)
  find_path(${library}_HOST_DIR ${library} PATHS /usr/include NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(CREATE_LINK ${${library}_HOST_DIR}/${library} ${SUNTAN_WEB_INCLUDE}/${library} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${SUNTAN_WEB_INCLUDE}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${SUNTAN_WEB_INCLUDE})
set(GLM_INCLUDE_DIR ${SUNTAN_WEB_INCLUDE})
set(STB_INCLUDE_DIR ${SUNTAN_WEB_INCLUDE})

# Content errors and routines are reported through exceptions; without them
# a bad file would abort the page instead of printing what is wrong.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# The page needs the game only: the tests and benchmarks run natively.
set(SUNTAN_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(SUNTAN_BUILD_BENCH OFF CACHE BOOL "" FORCE)
