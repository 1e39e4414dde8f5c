# The Win32 set's run of the contract suite, under Wine with the real windows.
if(NOT TARGET quellmar_backend_win32)
  return()
endif()
quellmar_conformance_test(win32 Win32Harness.cpp gtest gtest_main)
add_test(NAME conformance_win32_tests COMMAND conformance_win32_tests)
set_tests_properties(conformance_win32_tests PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_display)
