rz_add_fuzzer(fuzz_wav_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wav_reader.cpp
  LIBS rz_media
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/wav_reader)
