# The router's documents: the XML tree builder and the four parsers, with the URL readers.
# Qt code outside the engine, compiled into the fuzzer directly against QtCore (as the vCard
# target is), seeded with the router tests' documents.
find_package(Qt6 6.4 COMPONENTS Core)
if(Qt6_FOUND)
  set(rz_router_dir ${PROJECT_SOURCE_DIR}/src/router)
  set(rz_store_dir ${PROJECT_SOURCE_DIR}/src/store)
  rz_add_fuzzer(fuzz_router_documents
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/router_documents.cpp
            ${rz_router_dir}/FBXMLNode.cpp ${rz_router_dir}/XMLTreeBuilder.cpp ${rz_router_dir}/FritzBoxParsing.cpp
            ${rz_router_dir}/BoxCall.cpp ${rz_router_dir}/BoxMessage.cpp
            ${rz_store_dir}/contacts/Contact.cpp ${rz_store_dir}/records/Blanks.cpp ${rz_store_dir}/records/TimePoint.cpp
            ${rz_store_dir}/files/JsonFields.cpp
    LIBS Qt6::Core
    CORPUS ${PROJECT_SOURCE_DIR}/tests/router/data)
  target_include_directories(fuzz_router_documents PRIVATE ${PROJECT_SOURCE_DIR}/src)
endif()
