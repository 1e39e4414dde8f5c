# The web set's run of the contract suite. In a web page the suite needs the page's elements, so
# it runs in a browser rather than under node: tests/browser/conformance.test.mjs opens page/ of
# this build folder (the test page, the game's style and the suite's .js and .wasm) in Chromium
# and reads GoogleTest's output.
if(NOT TARGET quellmar_backend_web)
  return()
endif()
quellmar_conformance_test(web WebHarness.cpp GTest::gtest)
# The exit status reaches the page (Module.onExit), and the harness's folder is removed.
target_link_options(conformance_web_tests PRIVATE -sEXIT_RUNTIME=1)
set(page_sources ${PROJECT_SOURCE_DIR}/tests/browser/conformance/index.html
                 ${CMAKE_CURRENT_LIST_DIR}/page/quellmar.css)
set_property(TARGET conformance_web_tests APPEND PROPERTY LINK_DEPENDS ${page_sources})
set(page ${CMAKE_CURRENT_BINARY_DIR}/page)
add_custom_command(TARGET conformance_web_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${page}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_sources}
          $<TARGET_FILE:conformance_web_tests>
          $<TARGET_FILE_DIR:conformance_web_tests>/conformance_web_tests.wasm ${page}
  VERBATIM)
