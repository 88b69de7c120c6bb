rz_add_fuzzer(fuzz_rtp_packet
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtp_packet.cpp
  LIBS rz_media
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/rtp_packet)
