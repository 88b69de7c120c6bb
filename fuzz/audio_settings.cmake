rz_add_fuzzer(fuzz_audio_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_settings.cpp
  LIBS rz_media
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/audio_settings)
