# Precompiled headers for the test command's build. Most of the build's time goes into
# parsing the same standard and Qt headers again for every file; with RZ_PCH they are parsed
# once into one header that every target of Qt code reuses. Off by default: a developer's
# incremental build gains little, and a header list that grows stale costs nothing then.
option(RZ_PCH "Precompile the standard and Qt headers once for all Qt targets" OFF)

# GCC uses a precompiled header only where a file is compiled with the same macros as the
# header was. libpulse's compile flags add _REENTRANT to the targets linking it; defining it
# everywhere lets those share the one header too.
if(RZ_PCH)
  add_compile_definitions(_REENTRANT)
endif()

# The one target whose precompiled header the others reuse. It must be made before any target
# names it, so the top level calls this before adding the sources.
function(rz_pch_hosts)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Qml Network)
  file(WRITE ${CMAKE_BINARY_DIR}/rz_pch_qt.cpp "// The precompiled header's own translation unit.\n")
  add_library(rz_pch_qt STATIC ${CMAKE_BINARY_DIR}/rz_pch_qt.cpp)
  target_link_libraries(rz_pch_qt PUBLIC Qt6::Core)
  # Only the include paths of the other modules: linking them would pull their own
  # definitions into every target reusing this header.
  foreach(module Gui Qml Network)
    target_include_directories(rz_pch_qt PRIVATE $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_precompile_headers(rz_pch_qt PRIVATE
    <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <vector>
    <QtCore/QtCore> <QtGui/QtGui> <QtQml/QtQml> <QtNetwork/QtNetwork>)
endfunction()

# Whether a target links Qt6::Core, directly or through the libraries it links.
function(rz_links_to target wanted result)
  set(seen)
  set(todo ${target})
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link})
        get_target_property(aliased ${link} ALIASED_TARGET)
        if(aliased)
          set(link ${aliased})
        endif()
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

function(rz_precompile target)
  get_target_property(qtcore Qt6::Core ALIASED_TARGET)
  if(NOT qtcore)
    set(qtcore Qt6::Core)
  endif()
  rz_links_to(${target} ${qtcore} uses_qt)
  if(uses_qt)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM rz_pch_qt)
    # A file compiled with other macros than the header cannot use it; GCC then parses the
    # headers itself, which is slower but right, so that is no error.
    target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
  endif()
endfunction()

# Every library and executable of the project, found after all folders were added. Qt's own
# helper targets (plugins, resources, type registrations) keep their own flags.
function(rz_precompile_all)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(targets)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${here})
  endwhile()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    if(target MATCHES "plugin|_init$|_resources|_qmlcache|_qmltyperegistration|_tooling|^rz_pch_")
      continue()
    endif()
    rz_precompile(${target})
  endforeach()
endfunction()
