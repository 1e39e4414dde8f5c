# The table's tests on Linux, beside glibc's iconv (tests/cp932); under Emscripten its known
# texts run under node with the pure suites (tests/web).
if(EMSCRIPTEN OR NOT TARGET quellmar_platform_cp932)
  return()
endif()
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/cp932 ${PROJECT_BINARY_DIR}/tests/cp932)
