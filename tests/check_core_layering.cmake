# Fails when a logic file of the core includes a widgets header.
file(GLOB_RECURSE files ${SRC}/base/* ${SRC}/document/* ${SRC}/grid/* ${SRC}/edits/* ${SRC}/persistence/* ${SRC}/wholedocument/*
     ${SRC}/localisation/* ${SRC}/options/* ${SRC}/mif/* ${SRC}/online/* ${SRC}/platform/*
     ${SRC}/session/*)
set(bad "")
foreach(f ${files})
  get_filename_component(name ${f} NAME)
  if(NOT name MATCHES "\\.(cpp|h)$")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "#include *[<\"](ui/|QtWidgets|QWidget|QMainWindow|QDialog|QMessageBox|QApplication|QLabel|QPushButton)")
  if(lines)
    list(APPEND bad ${f})
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "core files include widgets: ${bad}")
endif()
