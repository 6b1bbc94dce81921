# Puts a file in place only when none is there: the desk's settings are the operator's once written.
if(NOT EXISTS "${DST}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
