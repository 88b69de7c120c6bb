rz_add_fuzzer(fuzz_sip_client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sip_client.cpp
  LIBS rz_sip
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/sip_client)
target_include_directories(fuzz_sip_client PRIVATE ${PROJECT_SOURCE_DIR}/tests)
