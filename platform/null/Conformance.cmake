# The null set's run of the contract suite, with the set's own tests beside it.
if(NOT TARGET quellmar_backend_null)
  return()
endif()
quellmar_conformance_test(null NullHarness.cpp GTest::gtest GTest::gtest_main)
target_sources(conformance_null_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/NullBackEndTest.cpp)
gtest_discover_tests(conformance_null_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 300 TEST_PREFIX "null."
  PROPERTIES ${QUELLMAR_TEST_PROPERTIES})
