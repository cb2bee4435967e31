# Installs into a scratch prefix and checks what a desktop and the programs
# find there. The validators run when they are installed (scripts/install-deps
# installs them).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(expected
    bin/quillon bin/quillon-cli
    share/quillon/defaults/eng.lng share/quillon/defaults/rus/uids.txt
    share/quillon/defaults/eng/uids.txt
    share/applications/org.quillon.Quillon.desktop
    share/metainfo/org.quillon.Quillon.metainfo.xml
    share/mime/packages/quillon.xml
    share/icons/hicolor/scalable/apps/quillon.svg)
foreach(size 16 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/quillon.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# The entry declares Quillon's own types only: a per-user install must not
# make it the default of every archive or XML file.
file(READ ${PREFIX}/share/applications/org.quillon.Quillon.desktop desktop_entry)
string(REGEX MATCH "\nMimeType=[^\n]*" mime_line "${desktop_entry}")
if(NOT mime_line MATCHES "^\nMimeType=image/x-symbian-mif.image/x-symbian-svgb.application/x-symbian-menu\\+xml.$")
  message(FATAL_ERROR "the desktop entry declares other programs' types: ${mime_line}")
endif()
file(READ ${PREFIX}/share/mime/packages/quillon.xml mime_package)
if(NOT mime_package MATCHES "application/x-symbian-menu\\+xml")
  message(FATAL_ERROR "the MIME package lacks the menu-file type")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net
                          ${PREFIX}/share/metainfo/org.quillon.Quillon.metainfo.xml
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${out}")
  endif()
else()
  message(STATUS "appstreamcli not installed: metainfo not validated")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE}
                          ${PREFIX}/share/applications/org.quillon.Quillon.desktop
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR out MATCHES "error")
    message(FATAL_ERROR "desktop-file-validate: ${out}")
  endif()
else()
  message(STATUS "desktop-file-validate not installed: desktop entry not validated")
endif()
find_program(XMLLINT xmllint)
if(XMLLINT)
  execute_process(COMMAND ${XMLLINT} --noout ${PREFIX}/share/mime/packages/quillon.xml
                  RESULT_VARIABLE rc ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "MIME package is not well-formed: ${out}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
