rz_add_fuzzer(fuzz_sip_message
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sip_message.cpp
  LIBS rz_sip
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/sip_message)
