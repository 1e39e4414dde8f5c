# Writes the desktop entry at install time, when the prefix is known (cmake --install --prefix
# may change it after configuring): Exec names the installed link by its absolute path, so the
# entry works whether or not the link's folder is on the player's PATH.
# In: QUELLMAR_DESKTOP_TEMPLATE, QUELLMAR_DESKTOP_FILE (path below the prefix),
#     QUELLMAR_APP_ID, QUELLMAR_LINK (path of the link below the prefix).
set(exec "${CMAKE_INSTALL_PREFIX}/${QUELLMAR_LINK}")
# Exec's quoting: the argument in double quotes, with \ " ` $ escaped by a backslash; then the
# string escape of the file doubles every backslash, and a field code's % is written %%.
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REGEX REPLACE "([\"`$])" "\\\\\\1" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(QUELLMAR_EXEC "\"${exec}\"")
set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${QUELLMAR_DESKTOP_FILE}")
message(STATUS "Installing: ${destination}")
configure_file("${QUELLMAR_DESKTOP_TEMPLATE}" "${destination}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${QUELLMAR_DESKTOP_FILE}")
