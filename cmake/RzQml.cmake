# Qt Quick: one QML module per UI folder (tests/CMakeLists.txt has rz_add_quick_test).
#
# Every module is a static library with its QML plugin; linking `<name>plugin` imports it
# (Qt's plugin_init object does the Q_IMPORT_PLUGIN). Modules are written into
# ${RZ_QML_IMPORT_DIR}/<URI as folders>, where qmllint and the tests find them, and their files
# are in the resources under qrc:/<URI as folders>/.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Qml Quick QuickControls2 QuickTest)
set(RZ_QML_IMPORT_DIR ${CMAKE_BINARY_DIR}/qml)
set(QT_QML_OUTPUT_DIRECTORY ${RZ_QML_IMPORT_DIR})

# All .qml, .cpp and .h files of the calling folder and its subfolders form one QML module.
# A .qml file that starts with "pragma Singleton" is registered as a singleton; files below a
# folder named "internal" are part of the module but not published in its qmldir.
#   rz_add_qml_module(rz_ui_shared URI ReziziRiza.Shared LIBS rz_app rz_store
#                     [QT QuickControls2 …] [RESOURCES files…] [DEPENDS ReziziRiza.Shared …])
# DEPENDS names modules whose C++ types this module's types build on (qmllint follows them).
function(rz_add_qml_module name)
  cmake_parse_arguments(ARG "" "URI" "LIBS;QT;RESOURCES;DEPENDS" ${ARGN})
  file(GLOB_RECURSE cpp_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE qml_files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
  foreach(qml IN LISTS qml_files)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${qml} singleton REGEX "^pragma Singleton")
    if(singleton)
      set_source_files_properties(${qml} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
    if(qml MATCHES "(^|/)internal/")
      set_source_files_properties(${qml} PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
    endif()
  endforeach()
  set(qt_libs Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick)
  foreach(module IN LISTS ARG_QT)
    list(APPEND qt_libs Qt6::${module})
  endforeach()
  set(CMAKE_AUTOMOC ON)  # the type registration reads moc's output
  qt_add_qml_module(${name}
    URI ${ARG_URI}
    VERSION 1.0
    STATIC
    SOURCES ${cpp_files}
    QML_FILES ${qml_files}
    RESOURCES ${ARG_RESOURCES}
    DEPENDENCIES QtQuick ${ARG_DEPENDS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RZ_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} ${qt_libs})
endfunction()
