# The vCard reader is Qt code outside the engine: its sources are compiled into the fuzzer
# directly, against QtCore, so the engine-only sanitizer build needs no Qt model libraries.
find_package(Qt6 6.4 COMPONENTS Core)
if(Qt6_FOUND)
  set(rz_vcard_dir ${PROJECT_SOURCE_DIR}/src/platform/desktop)
  rz_add_fuzzer(fuzz_vcard
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/vcard.cpp ${rz_vcard_dir}/VCard.cpp ${rz_vcard_dir}/VCardProperty.cpp
            ${rz_vcard_dir}/Console.cpp
    LIBS Qt6::Core
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/vcard)
  target_include_directories(fuzz_vcard PRIVATE ${PROJECT_SOURCE_DIR}/src)
endif()
