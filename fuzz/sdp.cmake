rz_add_fuzzer(fuzz_sdp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdp.cpp
  LIBS rz_sip
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/sdp)
