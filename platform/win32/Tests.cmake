# The Windows build's suites under Wine: the shared ones and this set's real dialogs, files and
# tones (tests/win32).
if(NOT TARGET quellmar_backend_win32)
  return()
endif()
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/win32 ${PROJECT_BINARY_DIR}/tests/win32)
